// The executable's command line, and what each option does to a real headless run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/App.h"
#include "app/AppOptions.h"
#include "platform/content/ContentFolder.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/store/Prefs.h"
#include "platform/store/Store.h"
#include "state/GlobalScripts.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

using ::testing::HasSubstr;

// Checks the command line in two stages: AppOptions::parse turns arguments into settings or an
// exit code, and App::run carries such settings out. The parser tests go through parse, which
// captures both output streams. The AppRun tests skip the parser and fill AppOptions directly:
// options writes a script file and run plays it against a small content folder. Many of their
// checks are expect lines in that script, so a failed one shows up as a non-zero exit code. Runs
// leave process-wide state behind, which the fixture puts back.
struct Parsed {
    std::optional<int> exit;
    AppOptions options;
    std::string out, err;
};

// Adds the program name that stands first in argv, so callers list only the options. An empty exit
// means the run may go on; a set one is the code to end with, and 0 counts as set.
Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "shiftbot");
    Parsed p;
    std::ostringstream out, err;
    p.exit = AppOptions::parse(static_cast<int>(args.size()), args.data(), p.options, out, err);
    p.out = out.str();
    p.err = err.str();
    return p;
}

TEST(AppOptions, EveryOptionIsReadIntoItsSetting) {
    Parsed p = parse({"--headless", "--offscreen", "--script", "run.txt", "--save-dir", "/tmp/s",
                      "--seed", "77", "--fps", "30", "--platform", "android", "--scene", "Mode",
                      "--check-content", "--content", "/tmp/c"});
    ASSERT_FALSE(p.exit) << p.err;
    const AppOptions& o = p.options;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.offscreen);
    EXPECT_EQ(o.script, "run.txt");
    EXPECT_EQ(o.saveDir, "/tmp/s");
    EXPECT_EQ(o.seed, 77u);
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.platform, "android");
    EXPECT_EQ(o.scene, "Mode");
    EXPECT_FALSE(o.level);
    EXPECT_TRUE(o.checkContent);
    EXPECT_EQ(o.contentDirs, std::vector<std::string>{"/tmp/c"});

    // Given again, --content adds a root searched after the first, in the order given.
    Parsed roots = parse({"--content", "/tmp/a", "--content", "/tmp/b", "--headless"});
    ASSERT_FALSE(roots.exit) << roots.err;
    EXPECT_EQ(roots.options.contentDirs, (std::vector<std::string>{"/tmp/a", "/tmp/b"}));

    // A lone dash is taken as the value of --script, not as an option. The level gets a command
    // line of its own because --scene and --level refuse each other.
    Parsed level = parse({"--headless", "--script", "-", "--level", "12"});
    ASSERT_FALSE(level.exit) << level.err;
    EXPECT_EQ(level.options.script, "-");
    EXPECT_EQ(level.options.level, 12);

    Parsed defaults = parse({});
    ASSERT_FALSE(defaults.exit);
    EXPECT_FALSE(defaults.options.headless);
    EXPECT_EQ(defaults.options.fps, 60);
    EXPECT_EQ(defaults.options.platform, "desktop");
    EXPECT_EQ(defaults.options.seed, 1u);
    EXPECT_FALSE(defaults.options.level);
    EXPECT_EQ(defaults.options.windowWidth, 1280);
    EXPECT_EQ(defaults.options.windowHeight, 720);

    Parsed describe = parse({"--describe", "TimeController_QVD1", "--markdown"});
    ASSERT_FALSE(describe.exit) << describe.err;
    EXPECT_EQ(describe.options.describe, "TimeController_QVD1");
    EXPECT_TRUE(describe.options.markdown);
    EXPECT_FALSE(describe.options.describeAll);
    EXPECT_TRUE(parse({"--describe-all"}).options.describeAll);

    Parsed window = parse({"--offscreen", "--window-size", "1024x768"});
    ASSERT_FALSE(window.exit) << window.err;
    EXPECT_EQ(window.options.windowWidth, 1024);
    EXPECT_EQ(window.options.windowHeight, 768);

    // A window without vsync is held to 60 frames a second unless told otherwise; 0 lifts it.
    EXPECT_EQ(defaults.options.maxFps, 60);
    EXPECT_EQ(parse({"--max-fps", "0"}).options.maxFps, 0);
    EXPECT_EQ(parse({"--max-fps", "144"}).options.maxFps, 144);
}

TEST(AppOptions, WindowSizeTakesTwoWholeNumbersInRange) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    };
    // 319, 239 and 7681 are each one step outside the range. Both x and X separate the numbers,
    // while a sign, a space, a missing number or a third one is refused. 99999999999 does not fit
    // an int and must fail, not wrap round to some other width.
    const Case cases[] = {
        {"1920x1080", true, 1920, 1080},
        {"320X240", true, 320, 240},
        {"7680x4320", true, 7680, 4320},
        {"319x240", false, 0, 0},
        {"320x239", false, 0, 0},
        {"7681x600", false, 0, 0},
        {"800", false, 0, 0},
        {"x600", false, 0, 0},
        {"800x", false, 0, 0},
        {"-800x600", false, 0, 0},
        {"800x600x2", false, 0, 0},
        {"99999999999x600", false, 0, 0},
        {"800 x600", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(parseWindowSize(c.text, w, h), c.ok) << c.text;
        // A refused text must not leave half a result: 319x240 gives 0 and 0, not 319 or 240.
        EXPECT_EQ(w, c.w) << c.text;
        EXPECT_EQ(h, c.h) << c.text;
    }
}

TEST(AppOptions, HelpNamesEveryOptionAndEndsTheRunWithZero) {
    Parsed p = parse({"--help"});
    ASSERT_TRUE(p.exit);
    EXPECT_EQ(*p.exit, 0);
    for (const char* option : {"--headless", "--offscreen", "--script", "--save-dir", "--seed",
                               "--fps", "--max-fps", "--platform", "--scene", "--level",
                               "--check-content", "--describe", "--describe-all", "--markdown"})
        EXPECT_THAT(p.out, HasSubstr(option)) << option;
    // The range of --level is the level table's.
    EXPECT_THAT(p.out, HasSubstr("Start level N (0-19)"));
}

TEST(AppOptions, ABadCommandLineIsRefusedWithAMessage) {
    // The rows cover values out of range, values that are no number, a missing value, an unknown
    // option, an empty name and pairs that exclude each other. Levels end at 19, so 20 is the
    // first one refused; --max-fps refuses -1 and 1001 but takes 0.
    const std::vector<std::vector<const char*>> bad = {
        {"--platform", "ios"},
        {"--fps", "0"},
        {"--fps", "fast"},
        {"--max-fps", "-1"},
        {"--max-fps", "1001"},
        {"--level", "20"},
        {"--level", "-1"},
        {"--seed", "x"},
        {"--scene", "City", "--level", "3"},
        {"--script"},
        {"--teleport"},
        {"--window-size", "big"},
        {"--window-size", "100x100"},
        {"--describe", ""},
        {"--describe", "Text", "--describe-all"},
    };
    for (const auto& args : bad) {
        Parsed p = parse(args);
        std::string line;
        for (const char* a : args)
            line += std::string(a) + " ";
        ASSERT_TRUE(p.exit) << line;
        EXPECT_NE(*p.exit, 0) << line;
        EXPECT_FALSE(p.err.empty()) << line;
    }
}

// Real headless runs of App::run on a small content folder of its own.
class AppRun : public ::testing::Test {
  protected:
    // The three scenes share one file, so only their name and place in the list tell them apart:
    // First is 0, Dice 1 and City 2. City has to be there because --level starts it.
    AppRun() {
        setLogEcho(false);
        folder.write("build.json", R"({"scenes": [
            {"name": "First", "file": "scenes/Dice.json"},
            {"name": "Dice", "file": "scenes/Dice.json"},
            {"name": "City", "file": "scenes/Dice.json"}]})");
        folder.write("scenes/Dice.json", R"({"objects": [
            {"name": "dice", "components": [{"type": "RpDice"}, {"type": "RpGauge"}]}]})");
        save = folder.root() / "save";
    }
    // A run leaves its Prefs store and its platform in place after it returns, so both are reset
    // before the next test can see them.
    ~AppRun() override {
        Prefs::install(nullptr);
        Input::setPlatform(Platform::Desktop);
    }
    // A run of the game sets class-wide state (the level it was started on, ...): put back.
    test::FreshClassState fresh;
    AppOptions options(const std::string& script) {
        // Each call gets a numbered file of its own, so options made earlier keep their script.
        const auto file = folder.root() / ("run" + std::to_string(++scripts) + ".txt");
        std::ofstream(file) << script;
        AppOptions o;
        o.headless = true;
        o.script = file.string();
        o.saveDir = save.string();
        o.contentDirs = {folder.root().string()};
        return o;
    }
    // Empties both streams first, so the checks see only the latest run. The result is 0 when all
    // went well, 1 when an expect line or the content check fails, and 2 when the run cannot
    // start.
    int run(const AppOptions& o) {
        out.str("");
        err.str("");
        return App::run(o, out, err);
    }

    test::ContentFolder folder;
    std::filesystem::path save;
    int scripts = 0;
    std::ostringstream out, err;
};

TEST_F(AppRun, StartsTheFirstSceneOfTheBuildListOrTheNamedOne) {
    EXPECT_EQ(run(options("expect scene == First\nexpect buildindex == 0\n")), 0) << err.str();
    AppOptions o = options("expect scene == Dice\nexpect buildindex == 1\n");
    o.scene = "Dice";
    EXPECT_EQ(run(o), 0) << err.str();
    o.scene = "Nowhere";
    EXPECT_EQ(run(o), 2);
    EXPECT_THAT(err.str(), HasSubstr("cannot start: "));
}

TEST_F(AppRun, LevelSetsTheLevelAndMissionThenStartsTheGameplayScene) {
    AppOptions o = options(
        "expect scene == City\nexpect value GlobalScripts::CurrLevelIndex == 12\n"
        "expect value GlobalScripts::CurrMissionIndex == 2\n");
    // No scene is named, so City comes from the level alone; without it the run would start First.
    // Level 12 also fixes the mission, which becomes 2.
    o.level = 12;
    EXPECT_EQ(run(o), 0) << err.str();
}

TEST_F(AppRun, SameSeedAndScriptGiveTheSameRunAnotherSeedAnother) {
    auto once = [&](uint64_t seed) {
        AppOptions o = options("frames 3\nprint RpDice.value\nwait 1\nprint RpDice.value\n");
        o.seed = seed;
        EXPECT_EQ(run(o), 0) << err.str();
        return out.str();
    };
    const std::string a = once(7);
    EXPECT_THAT(a, HasSubstr("{\"RpDice.value\":"));
    EXPECT_EQ(a, once(7));
    EXPECT_NE(a, once(8));
}

TEST_F(AppRun, FpsSetsHowManyFramesASecondOfWaitingTakes) {
    // Waiting is counted in frames: one second is 30 ticks at 30 fps. The same script at 60 fps
    // sees 60, so its expect line fails and the run returns 1.
    AppOptions o = options("wait 1\nexpect value RpGauge.ticks == 30\n");
    o.fps = 30;
    EXPECT_EQ(run(o), 0) << err.str() << out.str();
    o.fps = 60;
    EXPECT_EQ(run(o), 1);
    EXPECT_THAT(err.str(), HasSubstr("failed: saw 60"));
}

TEST_F(AppRun, SaveDirHoldsWhatTheRunStored) {
    EXPECT_EQ(run(options("set prefs Tank1 6\n")), 0) << err.str();
    // Prefs lets go of the run's store first, so the 6 is read back from the save folder through a
    // separate Store.
    Prefs::install(nullptr);
    EXPECT_EQ(Store(save).get("Tank1"), 6);
    EXPECT_EQ(run(options("expect prefs Tank1 == 6\n")), 0) << "a later run reads it back";
}

TEST_F(AppRun, PlatformIsWhatTheGameBelievesItRunsOn) {
    AppOptions o = options("frames 1\n");
    o.platform = "android";
    EXPECT_EQ(run(o), 0);
    EXPECT_EQ(Input::platform(), Platform::Android);
    o.platform = "desktop";
    EXPECT_EQ(run(o), 0);
    EXPECT_EQ(Input::platform(), Platform::Desktop);
}

TEST_F(AppRun, AMissingScriptFileEndsTheRunWithAnError) {
    AppOptions o = options("");
    o.script = (folder.root() / "none.txt").string();
    EXPECT_EQ(run(o), 2);
    EXPECT_THAT(err.str(), HasSubstr("cannot open the script"));
}

TEST_F(AppRun, CheckContentReportsTheFirstFaultAndRunsNothing) {
    AppOptions o;
    o.contentDirs = {folder.root().string()};
    o.checkContent = true;
    EXPECT_EQ(run(o), 0) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("content ok: "));

    folder.write("scenes/Dice.json", R"({"objects": [{"name": "d", "components": [
        {"type": "RpDice", "sides": 6}]}]})");
    EXPECT_EQ(run(o), 1);
    EXPECT_THAT(err.str(), HasSubstr("scenes/Dice.json: /objects/0/components/0/sides: "));
}

TEST_F(AppRun, CheckContentNamesAWorldButtonThatStartsAnotherWorld) {
    folder.write("build.json", R"({"scenes": [{"name": "Mode", "file": "scenes/Mode.json"}]})");
    // world makes a button that starts the world given by arg, and scene puts two of them under
    // Sel, the first with 0 and the second with the number passed in.
    const auto world = [](int arg) {
        return R"({"name": "W", "components": [{"type": "Button", "onClick": {"target": "/Sel",
            "component": "LevelSelection_QVD1", "op": "SelectMission", "arg": )" +
               std::to_string(arg) + "}}]}";
    };
    const auto scene = [&](int second) {
        return R"({"objects": [{"name": "Sel", "components": [{"type": "LevelSelection_QVD1",
            "levelsContent": ["/Sel/W", "/Sel/W2"]}], "children": [)" +
               world(0) + "," + world(second) + R"(]}]})";
    };
    std::string two = scene(1);
    // Both buttons come out named W. rfind picks the second, and its 11 characters, from the quote
    // before name to the quote after W, become the W2 that levelsContent[1] points to.
    two.replace(two.rfind(R"("name": "W")"), 11, R"("name": "W2")");
    folder.write("scenes/Mode.json", two);
    AppOptions o;
    o.contentDirs = {folder.root().string()};
    o.checkContent = true;
    EXPECT_EQ(run(o), 0) << err.str();

    // The place in levelsContent has to match the world started: 0 and 1 pass above, while a
    // button at index 1 that starts world 2 is refused.
    std::string wrong = scene(2);
    wrong.replace(wrong.rfind(R"("name": "W")"), 11, R"("name": "W2")");
    folder.write("scenes/Mode.json", wrong);
    EXPECT_EQ(run(o), 1);
    EXPECT_THAT(err.str(), HasSubstr("scenes/Mode.json: LevelSelection_QVD1.levelsContent[1]: "
                                     "/Sel/W2 starts world 2; the level table has world 1 there"));
}

}  // namespace
}  // namespace sb
