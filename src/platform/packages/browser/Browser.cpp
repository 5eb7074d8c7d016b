/*
 * Checks a web address and passes it to the system browser or to a replacement launcher. open()
 * asks refusal() for a reason, logs it if there is one, and otherwise calls the launcher that was
 * set, or sdlOpen() when none is. isAllowed() uses the same check, so the two agree.
 */
#include "platform/packages/browser/Browser.h"

#include <SDL.h>

#include <mutex>

#include "platform/core/Log.h"

namespace sb {

namespace {

std::mutex launcherMutex;
// Hold launcherMutex for as long as the returned reference is used.
Browser::Launcher& launcher() {
    static Browser::Launcher l;
    return l;
}

bool sdlOpen(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) {
        logf("Browser: could not open the address: {}", SDL_GetError());
        return false;
    }
    return true;
}

// The prefix must be given in lower case, as only the characters of s are folded.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Why `url` may not be opened, or null if it may.
const char* refusal(std::string_view url) {
    if (url.empty()) return "empty address";
    if (url.front() == '-') return "address starts with '-'";
    for (char ch : url) {
        // Plain char may be signed: byte 0xe9 would then be negative and pass for a control
        // character, where unsigned it is 233 and is reported as non-ASCII.
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) return "control character in address";
        if (c >= 0x80) return "non-ASCII byte in address";
        if (c == ' ') return "space in address";
        if (c == '"' || c == '\'' || c == '`') return "quote in address";
    }
    size_t rest;
    if (startsWithNoCase(url, "https://")) {
        rest = 8;
    } else if (startsWithNoCase(url, "http://")) {
        rest = 7;
    } else {
        return "not an absolute http or https address";
    }
    size_t hostEnd = url.find_first_of("/?#", rest);
    if (hostEnd == std::string_view::npos) hostEnd = url.size();
    if (hostEnd == rest) return "address has no host";
    return nullptr;
}

// The address as it may appear in a log line: control and non-ASCII bytes as \xNN.
std::string printable(std::string_view url) {
    std::string out;
    for (char ch : url) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7f) {
            out += fmt::format("\\x{:02x}", c);
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace

bool Browser::isAllowed(std::string_view url) {
    return refusal(url) == nullptr;
}

bool Browser::open(std::string_view url) {
    if (const char* why = refusal(url)) {
        logf("Browser: refused to open \"{}\": {}", printable(url), why);
        return false;
    }
    // Copied under the lock but called outside it, so a launcher may itself call setLauncher()
    // without deadlocking, and a slow one does not hold up other threads.
    Launcher l;
    {
        std::lock_guard lock(launcherMutex);
        l = launcher();
    }
    std::string copy(url);
    return l ? l(copy) : sdlOpen(copy);
}

void Browser::setLauncher(Launcher l) {
    std::lock_guard lock(launcherMutex);
    launcher() = std::move(l);
}

}  // namespace sb
