#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

// "1024x768" into its two numbers, each in the range a window can have (320x240 to
// 7680x4320); false, with the numbers untouched, for anything else.
bool parseWindowSize(std::string_view text, int& width, int& height);

// The longest soak run of --monkey, in game seconds: a day.
inline constexpr double kMaxMonkeySeconds = 86'400;
// The seconds of --monkey: a finite number above 0 and at most kMaxMonkeySeconds.
std::optional<double> parseMonkeySeconds(std::string_view text);

// The command line of the executable.
struct AppOptions {
    bool headless = false;
    bool offscreen = false;
    std::string script;  // a file, "-" for standard input, "" for none
    std::string saveDir;
    uint64_t seed = 1;
    int fps = 60;
    int maxFps = 60;  // a window without vsync draws at most this many frames a second; 0: no cap
    std::string platform = "desktop";
    std::string scene;
    std::optional<int> level;
    bool checkContent = false;
    std::string describe;      // --describe TYPE: print its fields and operations and exit
    bool describeAll = false;  // every type (fails when a name has no description)
    bool markdown = false;     // the two above as markdown (docs/names.md)
    // The content roots, searched in order; empty: the game's own (what the build generated,
    // then the hand-made content).
    std::vector<std::string> contentDirs;
    std::string adsConfig;                // the ad configuration; "": config/ads.xml of the content
    std::optional<double> monkeySeconds;  // a soak run of random presses, in game seconds
    bool stats = false;                   // cost of the run at exit
    bool autoplay = false;                // a bot plays with the player's controls
    bool audio = false;                   // a headless run plays to the audio device too
    int windowWidth = 1280;               // the window (or offscreen surface), in pixels
    int windowHeight = 720;

    // Fills `out`; returns an exit code when the process should stop here (--help: 0, a bad
    // command line: 2, with the message written to `out`/`err`).
    static std::optional<int> parse(int argc, const char* const* argv, AppOptions& out,
                                    std::ostream& outStream, std::ostream& errStream);
};

}  // namespace sb
