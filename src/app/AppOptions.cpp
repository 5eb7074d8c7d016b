/*
 * Turns the command line into an AppOptions with CLI11, and holds the two text parsers that its
 * checks share. Options are bound straight to fields of `o`, which CLI11 fills while it parses,
 * except --level, --monkey and --window-size: these go through locals and are copied over
 * afterwards. The checks run inside app.parse(), where a refused value becomes a ParseError and
 * then an exit code. The locals are therefore converted only after the same parsers have accepted
 * them.
 */
#include "app/AppOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include <CLI/CLI.hpp>

#include "state/LevelTable.h"

namespace sb {

bool parseWindowSize(std::string_view text, int& width, int& height) {
    // Splits at the first x; a second one stays in the height part and makes it fail, so
    // "640x480x2" is refused.
    const size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    // from_chars skips no blanks and reports overflow as an error. Asking that it stops at the end
    // of the part refuses trailing text such as "480px". It does take a minus sign, which the
    // range check below catches.
    auto whole = [](std::string_view part, int& out) {
        if (part.empty()) return false;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
        return ec == std::errc() && end == part.data() + part.size();
    };
    // The width is read before the height is known to be good, so both go into locals and reach
    // the caller only once everything has passed.
    int w = 0, h = 0;
    if (!whole(text.substr(0, x), w) || !whole(text.substr(x + 1), h)) return false;
    // Below this no screen of the game fits; above it no display exists.
    if (w < 320 || h < 240 || w > 7680 || h > 4320) return false;
    width = w;
    height = h;
    return true;
}

std::optional<double> parseMonkeySeconds(std::string_view text) {
    // strtod needs a terminating NUL, which a string_view does not promise, hence the copy.
    std::string s(text);
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    // strtod takes exponents, so "1e3" is 1000 seconds, but it also takes "inf" and "nan", which
    // is why the result is tested for being finite.
    const double v = std::strtod(s.c_str(), &end);
    // Not finite, not positive, or more than a day of game time: a typing mistake, and the
    // frame count it makes would not fit.
    if (end != s.c_str() + s.size() || !std::isfinite(v) || v <= 0 || v > kMaxMonkeySeconds)
        return std::nullopt;
    return v;
}

std::optional<int> AppOptions::parse(int argc, const char* const* argv, AppOptions& o,
                                     std::ostream& outStream, std::ostream& errStream) {
    CLI::App app{"Shiftbot: a robot that turns into a car, a motorbike, a helicopter and a plane."};
    app.name("shiftbot");
    app.add_flag("--headless", o.headless, "Run without a window, at a fixed frame rate");
    app.add_flag("--offscreen", o.offscreen,
                 "Render without a display (for screenshot), at a fixed frame rate");
    app.add_option("--script", o.script, "Run an automation script (FILE, or - for stdin)");
    app.add_option("--save-dir", o.saveDir, "Folder of the saved progress")
        ->check(
            [](const std::string& dir) -> std::string {
                // An empty name would quietly fall back to the player's own save folder.
                return dir.empty() ? "an empty folder name; leave --save-dir out for the usual "
                                     "save folder"
                                   : std::string();
            },
            "DIR");
    // capture_default_str() reads the bound field at this moment, so --help shows the value `o`
    // came in with; for a fresh AppOptions that is 1.
    app.add_option("--seed", o.seed, "Seed of the game's random numbers")->capture_default_str();
    app.add_option("--fps", o.fps, "Frames per second of headless runs")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    app.add_option("--max-fps", o.maxFps,
                   "The most frames a second a window draws when the display gives no vsync "
                   "(0: as many as it can)")
        ->check(CLI::Range(0, 1000))
        ->capture_default_str();
    app.add_option("--platform", o.platform, "The platform the game believes it runs on")
        ->check(CLI::IsMember({"android", "desktop"}))
        ->capture_default_str();
    auto* scene = app.add_option("--scene", o.scene, "Start in the scene of that name");
    // Level 0 is a real level, so no number can mean "not given"; the value waits here and o.level
    // stays empty unless the option was used.
    int levelValue = 0;
    const int lastLevel = LevelTable::game().lastLevel();
    auto* level =
        app.add_option("--level", levelValue,
                       "Start level N (0-" + std::to_string(lastLevel) + ") of the gameplay scene")
            ->check(CLI::Range(0, lastLevel));
    // Works in both directions: giving the two together is a ParseError, whichever comes first.
    scene->excludes(level);
    app.add_flag("--check-content", o.checkContent,
                 "Check every content file and exit (non-zero on the first error)");
    auto* describe =
        app.add_option("--describe", o.describe,
                       "Print the fields and operations of component type TYPE, "
                       "with what they take and mean, and exit")
            ->check(
                [](const std::string& name) -> std::string {
                    // An empty o.describe is also what the field holds without the option, so an
                    // empty name could not be told from no request.
                    return name.empty() ? "a type name, not an empty text" : std::string();
                },
                "TYPE");
    auto* describeAll = app.add_flag("--describe-all", o.describeAll,
                                     "Print every component type's fields and operations and "
                                     "exit (non-zero if one has no description)");
    describe->excludes(describeAll);
    app.add_flag("--markdown", o.markdown,
                 "Write --describe and --describe-all as markdown (docs/names.md)");
    // expected(1) stops the list from swallowing the words after its first value, and TakeAll lets
    // the option repeat: `--content a --content b` gives a, then b, in search order.
    app.add_option("--content", o.contentDirs,
                   "A content folder; given again, another one searched after it (default: the "
                   "content its build generated and the game's own)")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--ads-config", o.adsConfig,
                   "The ad configuration document (default: config/ads.xml of the content)")
        ->check(CLI::ExistingFile);
    std::string monkeyText;
    auto* monkey = app.add_option("--monkey", monkeyText,
                                  "Press random buttons, keys and sticks for SECONDS of game "
                                  "time, then report failed checks and memory")
                       ->check(
                           [](const std::string& text) -> std::string {
                               return parseMonkeySeconds(text)
                                          ? std::string()
                                          : "a number of game seconds above 0 and at most "
                                            "86400 (a day): " +
                                                text;
                           },
                           "SECONDS");
    // get_option() throws for a name not registered yet, so this must come after --script is
    // added.
    monkey->excludes(app.get_option("--script"));
    app.add_flag("--autoplay", o.autoplay,
                 "A bot plays: through the screens, then level after level, with the player's "
                 "own controls");
    app.add_flag("--audio", o.audio,
                 "Play the sound on the audio device in a headless run as well (windowed and "
                 "offscreen runs always do)");
    app.add_flag("--stats", o.stats,
                 "At exit, print peak memory, frame-time percentiles and live objects");
    std::string windowSize;
    auto* window =
        app.add_option("--window-size", windowSize,
                       "Size of the window or offscreen surface, WIDTHxHEIGHT (default 1280x720)")
            ->check(
                [](const std::string& text) -> std::string {
                    int w = 0, h = 0;
                    return parseWindowSize(text, w, h)
                               ? std::string()
                               : "WIDTHxHEIGHT, from 320x240 to 7680x4320: " + text;
                },
                "WIDTHxHEIGHT");
    try {
        // `o` may be partly filled when this throws, so a caller that gets an exit code should not
        // use it.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help is not an error; any fault of the command line ends the run with 2.
        return app.exit(e, outStream, errStream) == 0 ? 0 : 2;
    }
    // count() tells an option that was given from one left out: `--level 0` sets level 0, no
    // --level leaves the field empty.
    if (level->count() > 0) o.level = levelValue;
    if (monkey->count() > 0) o.monkeySeconds = parseMonkeySeconds(monkeyText);
    // The result can be ignored because the option's check has accepted this text; without the
    // option the default size stays.
    if (window->count() > 0) parseWindowSize(windowSize, o.windowWidth, o.windowHeight);
    return std::nullopt;
}

}  // namespace sb
