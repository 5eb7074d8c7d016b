// Opening web addresses: only absolute http/https addresses reach the launcher, unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/packages/browser/Application.h"
#include "platform/packages/browser/Browser.h"

namespace sb {
namespace {

// Installs itself as the process-wide launcher for its lifetime. The callback holds this, so the
// object must stay in place, and the destructor has to remove the callback before the pointer
// dangles.
struct RecordingLauncher {
    std::vector<std::string> opened;
    RecordingLauncher() {
        Browser::setLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    ~RecordingLauncher() { Browser::setLauncher(nullptr); }
};

TEST(Browser, OnlySafeAbsoluteWebAddressesAreLaunchedUnchanged) {
    struct Case {
        std::string url;
        bool allowed;
    };
    // The scheme may be in any case, but a host must follow the two slashes. The entry with an
    // explicit length of 16 (14 characters, a NUL and an "a") needs it: built from a plain
    // literal, the string would stop at the NUL and become an allowed address.
    const Case cases[] = {
        {"https://example.org/a?b=c", true},
        {"https://x.org/$(id)", true},  // no shell is involved: handed on as it is
        {"http://example.org", true},
        {"HTTPS://Example.org/Path#frag", true},
        {"file:///etc/passwd", false},
        {"javascript:x", false},
        {"https://a b", false},
        {"https://x.org/\"q\"", false},
        {"https://x.org/'q'", false},
        {"-https://x.org", false},
        {"https://x.org/\nrm", false},
        {"https://x.org/\r", false},
        {"https://x.org/\t", false},
        {std::string("https://x.org/\0a", 16), false},
        {"https://x.org/\x7f", false},
        {"https://x.org/\xc2\x85", false},
        {"https:///path", false},  // no host
        {"https://", false},
        {"http:example.org", false},
        {"ftp://example.org", false},
        {"", false},
        {"mailto:a@b.org", false},
    };
    // Has to exist before the first open call, as the refusals are counted from its lines.
    LogCapture log;
    setLogEcho(false);
    RecordingLauncher rec;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(Browser::isAllowed(c.url), c.allowed) << c.url;
        EXPECT_EQ(Browser::open(c.url), c.allowed) << c.url;
        if (c.allowed) expected.push_back(c.url);
    }
    EXPECT_EQ(rec.opened, expected)
        << "refused addresses launch nothing; allowed ones go byte for byte";
    int refusals = 0;
    // rfind with position 0 tests for a prefix. Of 22 cases 4 are allowed, so 18 lines are
    // expected; isAllowed must therefore log nothing, or refusals would count twice.
    for (const auto& line : log.lines())
        refusals += line.rfind("Browser: refused to open", 0) == 0;
    EXPECT_EQ(refusals, static_cast<int>(std::size(cases) - expected.size()));
    // Control characters are escaped in the log, not written raw.
    EXPECT_TRUE(log.contains(
        "Browser: refused to open \"https://x.org/\\x0arm\": control character in address"));
}

TEST(Browser, AFailingLauncherIsReportedAsFailure) {
    Browser::setLauncher([](const std::string&) { return false; });
    // The address itself is allowed, so the false can only come from the launcher, whose result
    // open passes on.
    EXPECT_FALSE(Browser::open("https://example.org"));
    Browser::setLauncher(nullptr);
}

TEST(Application, QuitIsARequestTheMainLoopSees) {
    // The request is a process-wide flag that stays set until cleared, so it is cleared before the
    // test and again after it.
    Application::clearQuitRequest();
    EXPECT_FALSE(Application::quitRequested());
    Application::quit();
    EXPECT_TRUE(Application::quitRequested());
    Application::clearQuitRequest();
    EXPECT_FALSE(Application::quitRequested());
}

}  // namespace
}  // namespace sb
