// Nonsense given to the real executable: content that would multiply past what a load may make
// or nest prefabs without end, amounts of money below 0, and command lines and scripts asking
// for what no run can do. Each is refused with a message that says what was wrong and the exit
// code the README documents (1 for content the check rejects, 2 for what a run cannot do),
// never a crash, a hang or a sanitizer report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "reliability/GameProcess.h"
#include "support/CaseName.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro, Clang through __has_feature. That call sits in
// a nested #if because a preprocessor without it could not parse the condition. When kAsan is true
// the test leaves the address-space limit off.
constexpr bool kAsan = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAsan = true;
#else
constexpr bool kAsan = false;
#endif
#else
constexpr bool kAsan = false;
#endif

// Far below what the bomb would need unchecked (about 10^8 objects, tens of gigabytes), and
// well above what the game takes to refuse it: the object limit stops it, not the memory.
constexpr long kAddressSpace = 1024L << 20;

// Paths are relative to root, and each file's missing parent folders are made first, so callers
// may list files in any order.
void writeAll(const std::string& root,
              const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [path, text] : files) {
        fs::create_directories(fs::path(root + "/" + path).parent_path());
        writeFile(root + "/" + path, text);
    }
}

// Makes a build list of one scene whose name is also its file name: "Bomb" points to
// scenes/Bomb.json, so the caller must write the scene under that same name.
std::string buildList(const std::string& scene) {
    return R"({"scenes": [{"name": ")" + scene + R"(", "file": "scenes/)" + scene + R"(.json"}]})";
}

// Nine prefab files of about a kilobyte, each placing ten of the next: 111,111,111 objects for
// one copy of the first, unless something stops it.
void writeBomb(const std::string& root) {
    writeAll(root, {{"build.json", buildList("Bomb")},
                    {"scenes/Bomb.json", R"({"objects": [{"prefab": "prefabs/b1.json"}]})"}});
    // writeFile does not create folders, so this one has to exist before the loop writes into it.
    fs::create_directories(root + "/prefabs");
    for (int i = 1; i <= 9; ++i) {
        std::string children;
        // The test on i leaves the ninth file without children, which ends the chain; its
        // "children" is then an empty array and the file is still valid JSON. Files one to eight
        // get ten copies each, with k as the name suffix and the x position.
        for (int k = 0; i < 9 && k < 10; ++k) {
            children += std::string(k > 0 ? ",\n" : "") + R"(    {"prefab": "prefabs/b)" +
                        std::to_string(i + 1) + R"(.json", "name": "copy)" + std::to_string(k) +
                        R"(", "position": [)" + std::to_string(k) +
                        R"(, 0, 2.5], "rotation": [0, 36, 0], "scale": [0.5, 0.5, 0.5]})";
        }
        writeFile(root + "/prefabs/b" + std::to_string(i) + ".json",
                  R"({"name": "b)" + std::to_string(i) +
                      R"(", "components": [{"type": "BoxCollider", "size": [1, 1, 1]}],)" +
                      "\n  \"children\": [\n" + children + "]}\n");
    }
}

// Twenty prefab files, each placing the next.
void writeDeepChain(const std::string& root) {
    // Twenty links go past the nesting limit of 16, while one child per file makes only about
    // twenty objects. So it is the depth limit that answers here and not the object limit.
    writeAll(root, {{"build.json", buildList("Deep")},
                    {"scenes/Deep.json", R"({"objects": [{"prefab": "prefabs/d1.json"}]})"}});
    fs::create_directories(root + "/prefabs");
    for (int i = 1; i <= 20; ++i) {
        // The last file has no "children" at all, so no link points to a missing d21.
        std::string next = i < 20 ? R"(, "children": [{"prefab": "prefabs/d)" +
                                        std::to_string(i + 1) + R"(.json"}])"
                                  : "";
        writeFile(root + "/prefabs/d" + std::to_string(i) + ".json",
                  R"({"name": "d)" + std::to_string(i) + "\"" + next + "}");
    }
}

// A robot selection screen with the prices given.
void writeShop(const std::string& root, const std::string& prices) {
    // The prices are pasted in as raw JSON, so the argument must be a whole array, with one entry
    // for each of the three robots. Every object the component refers to exists in the scene, so
    // that a broken reference does not get reported in place of the price.
    writeAll(root, {{"build.json", buildList("Shop")}, {"scenes/Shop.json", R"({"objects": [
  {"name": "Selection", "components": [{"type": "PlayerSelection",
    "Players": ["/R0", "/R1", "/R2"], "Players_Price": )" + prices + R"(,
    "Player_Selection_Panel": "/Panel", "Player_Price_Text": "/Panel/Price",
    "Total_Currency": "/Money", "LockButton": "/Panel/Lock", "buy_Button": "/Panel/Buy",
    "NextButton": "/Panel/Next", "Are_You_Sure": "/Sure", "NoEnoughMoney": "/Notice"}]},
  {"name": "R0"}, {"name": "R1"}, {"name": "R2"},
  {"name": "Panel", "children": [{"name": "Price", "components": [{"type": "Text"}]},
    {"name": "Lock"}, {"name": "Buy"}, {"name": "Next"}]},
  {"name": "Money", "components": [{"type": "Text"}]},
  {"name": "Sure", "active": false}, {"name": "Notice", "active": false}]})"}});
}

// One run of the game and what must come of it. The table fills the fields by position, so a case
// that needs stdinFile has to spell out memoryLimit before it.
struct Case {
    // Names the test and its scratch folder, so it must stay unique even after spaces and commas
    // have become underscores.
    const char* what;
    // Writes what the run needs into its scratch folder and returns the arguments.
    std::function<std::vector<std::string>(const std::string& root)> setUp;
    int exit;
    const char* message;  // part of stderr (or of stdout, for a run that succeeds)
    // Runs the game under kAddressSpace, 1 GiB, except in an address sanitizer build.
    bool memoryLimit = false;
    // When empty, the child keeps the standard input of the test itself.
    const char* stdinFile = "";
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Case. Without
// it a failure would show the parameter as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

// A run of the robot selection screen of the game's own content with this script.
std::function<std::vector<std::string>(const std::string&)> shopScript(std::string script) {
    // The script is captured by value because the function is stored in kCases and called long
    // after shopScript has returned. No --content is passed, which is what selects the game's own
    // content.
    return [script](const std::string& root) {
        writeFile(root + "/run.script", script);
        return std::vector<std::string>{"--headless",        "--scene",      "Player_Selection",
                                        "--save-dir",        root + "/save", "--script",
                                        root + "/run.script"};
    };
}

std::function<std::vector<std::string>(const std::string&)> commandLine(
    std::vector<std::string> args) {
    // The common arguments come first and the case's own after them. The save folder lies in the
    // scratch folder, which keeps these runs away from the usual one.
    return [args](const std::string& root) {
        std::vector<std::string> all = {"--headless", "--save-dir", root + "/save"};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    };
}

std::function<std::vector<std::string>(const std::string&)> check(
    std::function<void(const std::string&)> write) {
    // The writer gets a content folder inside the scratch folder, and the run only checks that
    // content, so no scene or save folder is named.
    return [write](const std::string& root) {
        write(root + "/content");
        return std::vector<std::string>{"--check-content", "--content", root + "/content"};
    };
}

// Must be defined before kCases: the table keeps pointers from c_str(), and objects in one source
// file are initialized in the order they are defined. Being const, the string keeps those pointers
// valid.
const std::string kMonkey = "--monkey: a number of game seconds above 0 and at most 86400";

const Case kCases[] = {
    // Bounded loads.
    {"prefab bomb, scene load",
     [](const std::string& root) {
         // The expected figures follow from the files: a copy of b4 is 1 + 10 + 100 + 1000 + 10000
         // + 100000 = 111111 objects. The 123459 made so far equals one tree each of b9 up to b4
         // (1 + 11 + 111 + 1111 + 11111 + 111111 = 123456) plus one object each for b1, b2 and b3.
         // Together that is 234570, above 200000. Changing the number of files or copies changes
         // this message.
         writeBomb(root + "/content");
         return std::vector<std::string>{"--headless", "--content",  root + "/content", "--scene",
                                         "Bomb",       "--save-dir", root + "/save"};
     },
     2,
     "cannot start: scenes/Bomb.json: /objects/0/prefab: prefabs/b1.json: /children/0/prefab: "
     "prefabs/b2.json: /children/0/prefab: prefabs/b3.json: /children/0/prefab: the load would "
     "make more than 200000 objects, 123459 made so far and a copy of prefabs/b4.json making "
     "111111 more (prefab chain: prefabs/b1.json > prefabs/b2.json > prefabs/b3.json > "
     "prefabs/b4.json)",
     true},
    {"prefab bomb, content check", check(writeBomb), 1,
     "the load would make more than 200000 objects", true},
    {"prefabs twenty deep", check(writeDeepChain), 1,
     "prefabs nested more than 16 deep: prefabs/d1.json > prefabs/d2.json > "},
    // Money stays in range.
    {"negative price", check([](const std::string& root) { writeShop(root, "[0, -1, 250]"); }), 1,
     "scenes/Shop.json: /objects/0/components/0/Players_Price/1: an amount of money cannot be "
     "below 0, got -1"},
    {"lowest price of all",
     check([](const std::string& root) { writeShop(root, "[0, 100, -2147483648]"); }), 1,
     "Players_Price/2: an amount of money cannot be below 0, got -2147483648"},
    {"negative reward", check([](const std::string& root) {
         writeAll(root, {{"build.json", buildList("Reward")},
                         {"scenes/Reward.json", R"({"objects": [{"name": "Watch", "components": [
                              {"type": "RewardedVideoCaller", "rewardamount": -5}]}]})"}});
     }),
     1, "components/0/rewardamount: an amount of money cannot be below 0, got -5"},
    {"negative price set by a script", shopScript("set PlayerSelection.Players_Price [0, -1, 5]\n"),
     2, "set PlayerSelection.Players_Price: [1]: an amount of money cannot be below 0, got -1"},
    // Tools that refuse nonsense.
    {"monkey nan", commandLine({"--monkey", "nan"}), 2, kMonkey.c_str()},
    {"monkey inf", commandLine({"--monkey", "inf"}), 2, kMonkey.c_str()},
    {"monkey 1e300", commandLine({"--monkey", "1e300"}), 2, kMonkey.c_str()},
    {"monkey a day and a second", commandLine({"--monkey", "86401"}), 2, kMonkey.c_str()},
    {"monkey 0", commandLine({"--monkey", "0"}), 2, kMonkey.c_str()},
    {"monkey -5", commandLine({"--monkey", "-5"}), 2, kMonkey.c_str()},
    {"wait nan", shopScript("wait nan\n"), 2, "wait takes a number of seconds, got \"nan\""},
    {"wait 1e9", shopScript("wait 1e9\n"), 2,
     "wait takes from 0 to 86400 seconds (a day of game time), got 1e9"},
    {"wait -1", shopScript("wait -1\n"), 2, "wait takes from 0 to 86400 seconds"},
    {"within 1e9", shopScript("until scene == Mode within 1e9\n"), 2,
     "within takes from 0 to 86400 seconds (a day of game time), got 1e9"},
    {"within inf", shopScript("until scene == Mode within inf\n"), 2,
     "within takes a number of seconds, got \"inf\""},
    {"script is a folder",
     [](const std::string& root) {
         // The folder really exists, so the refusal is about its kind and not about a missing
         // path. The expected text starts at "/scripts" because what stands before it depends on
         // the build folder.
         fs::create_directories(root + "/scripts");
         return std::vector<std::string>{"--headless",     "--scene",      "Player_Selection",
                                         "--save-dir",     root + "/save", "--script",
                                         root + "/scripts"};
     },
     2, "/scripts: it is a folder, not a file"},
    {"endless stdin line", commandLine({"--scene", "Player_Selection", "--script", "-"}), 2,
     "stdin:1: error: a line longer than 65536 characters", false, "/dev/zero"},
    {"print of invalid UTF-8",
     shopScript("set PlayerSelection.Player_Price_Text.text \"a\xff\xc3(b\"\n"
                "print PlayerSelection.Player_Price_Text.text\n"),
     0, R"({"PlayerSelection.Player_Price_Text.text":"a\\xFF\\xC3(b"})"},
    {"empty save folder",
     [](const std::string&) {
         // The empty string is passed on as an argument of its own, so the option does have a
         // value, just an empty one.
         return std::vector<std::string>{"--headless", "--save-dir", ""};
     },
     2, "--save-dir: an empty folder name; leave --save-dir out for the usual save folder"},
    {"fraction for a whole number", shopScript("set GlobalScripts::CurrLevelIndex 1.5\n"), 2,
     "set GlobalScripts::CurrLevelIndex: expected a whole number, got 1.5"},
    {"fraction for a list entry", shopScript("set PlayerSelection.Players_Price[1] 2.5\n"), 2,
     "set PlayerSelection.Players_Price[1]: expected a whole number, got 2.5"},
};

class RefusedInput : public ::testing::TestWithParam<Case> {};

// Prepares the case's files, runs the game once and checks how it ended before what it said. Each
// expectation prints on its own, so one failure still shows the rest.
TEST_P(RefusedInput, SaysWhatIsWrongWithTheDocumentedExitCode) {
    const Case& c = GetParam();
    std::string name = c.what;
    // Turns the case name into a folder name: "prefab bomb, scene load" gives
    // refused-prefab_bomb__scene_load, the comma and the space each becoming an underscore.
    for (char& ch : name)
        if (ch == ' ' || ch == ',') ch = '_';
    const std::string root = scratchDir("refused-" + name);
    Launch launch;
    // Has to come after scratchDir, which empties the folder that setUp writes into.
    launch.args = c.setUp(root);
    launch.timeoutSeconds = 120;  // a guard against a hang, not a measure
    if (c.memoryLimit && !kAsan) launch.addressSpaceLimit = kAddressSpace;
    launch.stdinFile = c.stdinFile;
    Ended run = runGame(launch);
    // No kill delay is set in this test, so a killed run can only mean that the timeout struck.
    EXPECT_FALSE(run.killed) << "hung\n" << run.all();
    EXPECT_EQ(run.signal, 0) << run.all();
    EXPECT_EQ(run.exitCode, c.exit) << run.all();
    // A refusal is explained on stderr; the case that succeeds prints its answer on stdout, so the
    // exit code decides which stream is searched.
    EXPECT_THAT(c.exit == 0 ? run.out : run.err, HasSubstr(c.message)) << run.all();
    // The undefined behaviour sanitizer reports a "runtime error" and may let the program run on
    // to its normal exit code, so the output is searched as well. "bad_alloc" would show that
    // memory ran out before the object limit stopped the load.
    EXPECT_THAT(run.all(), ::testing::Not(HasSubstr("runtime error")));
    EXPECT_THAT(run.all(), ::testing::Not(HasSubstr("Sanitizer")));
    EXPECT_THAT(run.all(), ::testing::Not(HasSubstr("bad_alloc")));
}

// gtest needs a distinct name for each parameter, so two cases must not end up with the same one.
INSTANTIATE_TEST_SUITE_P(ItemsAndTools, RefusedInput, ::testing::ValuesIn(kCases),
                         sb::test::WhatAsName());

}  // namespace
}  // namespace reliability
