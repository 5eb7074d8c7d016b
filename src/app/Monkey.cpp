/*
 * Plays the game with random input for a set number of frames, then prints a report and returns an
 * exit code. Each turn of run() first releases the holds that are due, then perhaps acts, steps
 * the host by one frame and checks the scene. Actions inject input and leave an entry in holds_,
 * whose release frame is counted on the same report_.frames that paces the actions and the stuck
 * check. Meanwhile a log sink and a browser launcher, installed by the constructor and removed by
 * the destructor, fill the same report. The crash handlers print the text that note() stored last.
 */
#include "app/Monkey.h"

#include <csignal>
#include <cstring>
#include <string_view>

#include <unistd.h>

#include <fmt/format.h>

#include "app/RunStats.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/Key.h"
#include "platform/packages/browser/Application.h"
#include "platform/packages/browser/Browser.h"
#include "platform/packages/joystick/VirtualJoystick.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces AddressSanitizer through __has_feature, GCC through the macro tested below. Both
// branches define the same value, so a compiler that passes both tests sees no conflicting
// redefinition.
#define SB_MONKEY_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SB_MONKEY_ASAN 1
#endif
#ifdef SB_MONKEY_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace sb {

namespace {

// The last action, kept ready for a crash report written from a signal handler.
char lastAction[256] = "none yet";

// Sticks to write() and strlen() on memory that already exists, because a signal can arrive while
// the heap or a stream is in the middle of a change. `sizeof head - 1` leaves out the terminating
// zero.
void writeLastAction() {
    const char head[] = "monkey: crashed; last action: ";
    [[maybe_unused]] auto a = ::write(2, head, sizeof head - 1);
    [[maybe_unused]] auto b = ::write(2, lastAction, std::strlen(lastAction));
    [[maybe_unused]] auto c = ::write(2, "\n", 1);
}

extern "C" void onCrashSignal(int sig) {
    writeLastAction();
    // With the default action restored, raising the signal again ends the process by that signal,
    // so whoever started it still sees the crash in its exit status.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void installCrashReport() {
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(sig, onCrashSignal);
#ifdef SB_MONKEY_ASAN
    // A sanitizer report can end the process without one of the signals above, so the last action
    // is printed from its death callback too.
    __sanitizer_set_death_callback(writeLastAction);
#endif
}

// Keys a player of this game presses most, and then any key at all.
constexpr Key kGameKeys[] = {Key::W,      Key::A,         Key::S,     Key::D,     Key::Up,
                             Key::Down,   Key::Left,      Key::Right, Key::Space, Key::Return,
                             Key::Escape, Key::LeftShift, Key::F,     Key::E,     Key::Q};

bool startsWith(std::string_view s, std::string_view prefix) {
    // substr stops at the end of a shorter string, so a line shorter than the prefix simply
    // compares unequal.
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

// One press that is still down. `kind` decides which fields count: `finger` and `at` for a finger,
// `key` for a key, `stick` for a stick; the others keep their defaults. The destructor of Monkey
// has to be defined below this type, since destroying holds_ needs it complete.
struct Monkey::Hold {
    enum class Kind { Finger, Key, Stick } kind;
    uint64_t releaseFrame;
    int finger = 0;
    Vec2 at{0};
    Key key = Key::None;
    Ref<VirtualJoystick> stick;
};

Monkey::Monkey(World& world, Host host, uint64_t seed)
    : world_(world), host_(std::move(host)), random_(seed ^ 0x6d6f6e6b6579ULL) {
    sink_ = addLogSink([this](std::string_view line) {
        // The World logs what it caught as "error in <where>: <what>"; assertions have their
        // own prefix. Anything else is the game's own talk.
        const bool assertion = startsWith(line, "assertion failed");
        // The tests overlap, and the first match below decides: "error in Door: null reference"
        // counts once, as a null reference and not as another error.
        const bool nullRef = line.find("null reference") != std::string_view::npos;
        const bool error = startsWith(line, "error in");
        if (!assertion && !nullRef && !error) return;
        if (assertion) {
            ++report_.assertions;
        } else if (nullRef) {
            ++report_.nullReferences;
        } else {
            ++report_.otherErrors;
        }
        // Only the first 50 messages are kept, so an error logged on every frame cannot grow the
        // list without end; the counters above go on counting.
        if (report_.failures.size() < 50)
            report_.failures.push_back(
                fmt::format("[{:.2f} s, {}] {}", report_.gameSeconds, scene_, line));
    });
    Browser::setLauncher([this](const std::string& url) {
        report_.pagesOpened.push_back(url);
        return true;
    });
    installCrashReport();
}

Monkey::~Monkey() {
    // Both callbacks captured `this`, so they have to go before the object does.
    Browser::setLauncher(nullptr);
    removeLogSink(sink_);
}

void Monkey::note(const std::string& action) {
    std::string line = fmt::format("{:.2f} s in {}: {}", report_.gameSeconds, scene_, action);
    std::strncpy(lastAction, line.c_str(), sizeof lastAction - 1);
    // strncpy writes no terminator when the text fills the space: a line of 300 characters is kept
    // as its first 255 and this zero.
    lastAction[sizeof lastAction - 1] = '\0';
}

int Monkey::run(double seconds, std::ostream& out) {
    report_.residentAtStart = RunStats::residentBytes();
    report_.objectsAtStart = world_.objectCount();
    // Rounded to the nearest frame, so that float error does not cost one: 10 s at 1/60 s comes to
    // just under 600 and still gives 600.
    const auto total = static_cast<uint64_t>(seconds / host_.frameTime + 0.5);
    // Sets scene_ before the first action, so that its note names the scene it happened in.
    watchScene();
    while (report_.frames < total) {
        releaseDue();
        if (report_.frames >= nextActionFrame_) {
            act();
            // A few presses a second, as a restless player makes them.
            nextActionFrame_ = report_.frames + static_cast<uint64_t>(random_.range(2, 30));
        }
        const bool going = host_.frame();
        ++report_.frames;
        report_.gameSeconds = static_cast<double>(report_.frames) * host_.frameTime;
        // Tested before `going`, so a frame that returns false because the game asked to quit is
        // recorded as a quit and not as an early end. Clearing the request keeps it from being
        // counted again on the next frame.
        if (Application::quitRequested()) {
            ++report_.quits;
            Application::clearQuitRequest();
        } else if (!going) {
            report_.endedEarly = true;
            break;
        }
        watchScene();
    }
    // The releases are only injected here; the extra frame lets the game take them before the end
    // figures are read. That frame is not added to report_.frames.
    releaseAll();
    host_.frame();
    report_.residentAtEnd = RunStats::residentBytes();
    report_.peakResident = RunStats::peakResidentBytes();
    report_.objectsAtEnd = world_.objectCount();
    print(out);
    const bool failed = report_.assertions + report_.nullReferences + report_.otherErrors > 0;
    return failed || report_.endedEarly ? 1 : 0;
}

void Monkey::watchScene() {
    SceneManager& scenes = SceneManager::of(world_);
    std::string now = scenes.activeSceneName();
    if (now != scene_) {
        scene_ = now;
        sceneSince_ = report_.frames;
        if (!now.empty()) report_.scenesVisited.insert(now);
        return;
    }
    // With frames of 1/60 s the limit of 60 s is reached after 3600 frames under the same scene
    // name.
    if (static_cast<double>(report_.frames - sceneSince_) * host_.frameTime < kStuckSeconds) return;
    // Stuck: on to the next scene of the build list that exists.
    const BuildList& list = scenes.buildList();
    const int from = scenes.activeBuildIndex();
    for (int step = 1; step <= list.size(); ++step) {
        // Walks the list once around from the active scene: from 2 in a list of 4 it tries 3, 0
        // and 1, and the last step comes back to 2, which is skipped. An index of -1 starts at 0.
        // An empty list never enters the loop, so there is no division by zero.
        int index = (from + step) % list.size();
        if (index < 0) index += list.size();
        const BuildList::Entry* e = list.at(index);
        if (!e || e->file.empty() || index == from) continue;
        releaseAll();
        note("left " + scene_ + " for " + e->name);
        ++report_.sceneJumps;
        if (scenes.loadScene(index)) break;
        // A scene of the chain that does not load is a failure; the run goes on to the next.
        ++report_.otherErrors;
        if (report_.failures.size() < 50)
            report_.failures.push_back("could not load " + e->name + ": " + scenes.lastError());
    }
    // Restarts the wait even when nothing could be loaded; otherwise every following frame would
    // try the whole list again.
    sceneSince_ = report_.frames;
}

// The limits are cumulative: 55% button taps, 10% held buttons, 20% keys (three in ten of them
// held) and 15% sticks. An added or reordered random draw changes the rest of the run for a given
// seed.
void Monkey::act() {
    const float r = random_.value();
    if (r < 0.55f) {
        tapOrHoldButton(false);
    } else if (r < 0.65f) {
        tapOrHoldButton(true);
    } else if (r < 0.85f) {
        pressKey(random_.value() < 0.3f);
    } else {
        pushStick();
    }
}

void Monkey::tapOrHoldButton(bool hold) {
    UiSystem& ui = UiSystem::of(world_);
    std::vector<Button*> shown;
    for (Button* b : world_.findComponents<Button>()) {
        if (b->isClickable()) shown.push_back(b);
    }
    if (shown.empty()) return pressKey(false);
    Button* b = shown[static_cast<size_t>(random_.range(0, static_cast<int>(shown.size())))];
    auto corners = ui.screenCorners(world_, b->object());
    if (!corners) return;
    // A point of its rectangle where a finger reaches this very button: a button under a
    // panel is not pressed through it.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // u runs along the bottom and top edges and v from bottom to top, so the point also fits a
        // rotated rectangle. Staying within 0.1 to 0.9 avoids the edges. After four misses the
        // turn passes without an action.
        const float u = random_.range(0.1f, 0.9f), v = random_.range(0.1f, 0.9f);
        const auto& c = *corners;
        const Vec2 bottom = c[0] + (c[1] - c[0]) * u;
        const Vec2 top = c[3] + (c[2] - c[3]) * u;
        const Vec2 at = bottom + (top - bottom) * v;
        if (ui.hitTest(world_, at).button != b) continue;
        // A new number for each touch, so a tap made while another finger is held does not lift
        // that finger.
        const int finger = nextFinger_++;
        Input::of(world_).injectTouchDown(finger, at);
        // A tap made at frame 100 is due at 101: the game steps once with the finger down, then
        // releaseDue() lifts it before the next frame.
        const uint64_t frames = hold ? static_cast<uint64_t>(random_.range(10, 120)) : 1;
        holds_.push_back({Hold::Kind::Finger, report_.frames + frames, finger, at});
        note(fmt::format("{} {} ({:.0f}, {:.0f})", hold ? "held" : "tapped", b->object().name(),
                         at.x, at.y));
        ++(hold ? report_.holds : report_.taps);
        return;
    }
}

void Monkey::pressKey(bool hold) {
    Key key;
    if (random_.value() < 0.8f) {
        key = kGameKeys[random_.range(0, static_cast<int>(std::size(kGameKeys)))];
    } else {
        key = static_cast<Key>(random_.range(1, kKeyCount));
    }
    // A second press of a held key would leave two entries, and the earlier release would lift the
    // key under the later one.
    for (const Hold& h : holds_) {
        if (h.kind == Hold::Kind::Key && h.key == key) return;  // already down
    }
    Input::of(world_).injectKeyDown(key);
    const uint64_t frames = hold ? static_cast<uint64_t>(random_.range(10, 180)) : 1;
    Hold h{Hold::Kind::Key, report_.frames + frames};
    h.key = key;
    holds_.push_back(h);
    note(fmt::format("{} key {}", hold ? "held" : "tapped", keyName(key)));
    ++report_.keys;
}

void Monkey::pushStick() {
    std::vector<VirtualJoystick*> sticks;
    for (VirtualJoystick* j : world_.findComponents<VirtualJoystick>()) {
        if (j->isActiveAndEnabled()) sticks.push_back(j);
    }
    if (sticks.empty()) return pressKey(true);
    VirtualJoystick* j =
        sticks[static_cast<size_t>(random_.range(0, static_cast<int>(sticks.size())))];
    const Vec2 axes(random_.range(-1.0f, 1.0f), random_.range(-1.0f, 1.0f));
    j->hold(axes);
    Hold h{Hold::Kind::Stick, report_.frames + static_cast<uint64_t>(random_.range(20, 240))};
    h.stick = j;
    holds_.push_back(h);
    note(fmt::format("pushed stick {} to ({:.2f}, {:.2f})", j->joystickName, axes.x, axes.y));
    ++report_.sticks;
}

void Monkey::releaseDue() {
    Input& input = Input::of(world_);
    // erase_if calls the predicate once per entry, so each release is sent exactly once, in the
    // same pass that drops the entry.
    std::erase_if(holds_, [&](Hold& h) {
        if (h.releaseFrame > report_.frames) return false;
        switch (h.kind) {
            case Hold::Kind::Finger:
                input.injectTouchUp(h.finger, h.at);
                break;
            case Hold::Kind::Key:
                input.injectKeyUp(h.key);
                break;
            case Hold::Kind::Stick:
                // The reference may have become null since the push; then there is nothing to let
                // go.
                if (VirtualJoystick* j = h.stick.get()) j->release();
                break;
        }
        return true;
    });
}

void Monkey::releaseAll() {
    // Zero is never later than the current frame, so releaseDue() takes every entry, whatever time
    // it had left.
    for (Hold& h : holds_)
        h.releaseFrame = 0;
    releaseDue();
}

void Monkey::print(std::ostream& out) const {
    const Report& r = report_;
    // Converting before the subtraction below keeps a shrinking process negative: 300 MB to 280 MB
    // prints -20.0, where unsigned bytes would wrap around.
    auto mb = [](uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); };
    std::string scenes;
    for (const std::string& s : r.scenesVisited)
        scenes += (scenes.empty() ? "" : ", ") + s;
    out << fmt::format("monkey: {:.1f} s of game time, {} frames\n", r.gameSeconds, r.frames);
    out << fmt::format(
        "monkey: {} taps, {} held presses, {} keys, {} stick pushes, {} scene jumps\n", r.taps,
        r.holds, r.keys, r.sticks, r.sceneJumps);
    out << fmt::format("monkey: scenes visited: {}\n", scenes.empty() ? "none" : scenes);
    out << fmt::format("monkey: quits recorded {}, pages recorded {}\n", r.quits,
                       r.pagesOpened.size());
    out << fmt::format(
        "monkey: memory {:.1f} MB at start, {:.1f} MB at end ({:+.1f} MB), peak "
        "{:.1f} MB\n",
        mb(r.residentAtStart), mb(r.residentAtEnd), mb(r.residentAtEnd) - mb(r.residentAtStart),
        mb(r.peakResident));
    out << fmt::format("monkey: objects {} at start, {} at end\n", r.objectsAtStart,
                       r.objectsAtEnd);
    out << fmt::format(
        "monkey: failed checks: {} assertions, {} null references, {} other errors\n", r.assertions,
        r.nullReferences, r.otherErrors);
    for (const std::string& f : r.failures)
        out << "monkey:   " << f << '\n';
    if (r.endedEarly) out << "monkey: the game ended before the time was up\n";
}

}  // namespace sb
