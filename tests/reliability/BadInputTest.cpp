// Bad input through the real executable: a damaged save file, a stored number out of range,
// a scene with a broken reference. Each gives one clear message, the game does not crash, and
// nothing else of the saved progress is lost. (The store's own reader is pinned case by case
// in tests/platform/store; an unknown script command in tests/e2e/unknown_command.script.)
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/store/Store.h"
#include "reliability/GameProcess.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

struct SaveCase {
    const char* what;
    std::function<std::string()> mainFile;  // bytes written over the save file
    bool withBackup;                        // a valid backup of the same progress beside it
    const char* message;                    // part of the line the game logs
    int tank1;                              // Tank1 the game then reads
};

std::string randomBytes() {
    std::mt19937 rng(7);
    std::string s(512, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

class DamagedSave : public ::testing::TestWithParam<SaveCase> {};

// The progress the player had: Tank1=3, two worlds open.
std::string writeProgress(const std::string& dir) {
    sb::Store store{fs::path(dir)};
    store.set("Tank1", 3);
    store.set("LevelOpen", 2);
    return dir + "/" + std::string(sb::Store::kFileName);
}

TEST_P(DamagedSave, IsReportedSetAsideAndTheBackupOrAFreshStartPlays) {
    const SaveCase& c = GetParam();
    const std::string root = scratchDir(std::string("damaged-") + c.what);
    const std::string dir = root + "/save";
    const std::string file = writeProgress(dir);
    const std::string good = readFile(file);
    if (c.withBackup) {
        fs::remove(file + ".bak");
        writeFile(file + ".bak", good);
    } else {
        fs::remove(file + ".bak");
    }
    const std::string damaged = c.mainFile();
    writeFile(file, damaged);
    const std::string script = root + "/play.script";
    // Then a win, which must save again: the level after the highest open one of world 1.
    const int open = c.tank1 > 0 ? c.tank1 : 1;
    writeFile(script, "expect prefs Tank1 == " + std::to_string(c.tank1) + "\n" +
                          (c.tank1 > 0 ? "" : "set prefs Tank1 1\n") +
                          "set GlobalScripts::CurrLevelIndex " + std::to_string(open - 1) +
                          "\n"
                          "call GameDialogs_QVD1.Dia_Success\n"
                          "frames 10\n");
    Ended run = runGame({{"--headless", "--content", fixtures("reliability"), "--scene", "Win",
                          "--save-dir", dir, "--script", script}});
    EXPECT_EQ(run.exitCode, 0) << run.all();
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.all();
    // The damaged bytes are kept for a bug report, and saving works again afterwards.
    EXPECT_EQ(readFile(file + ".corrupt"), damaged);
    auto parsed = sb::Store::parse(readFile(file));
    ASSERT_TRUE(parsed.has_value()) << readFile(file);
    EXPECT_EQ(parsed->at("Tank1"), open + 1);
    if (c.withBackup) {
        EXPECT_EQ(parsed->at("LevelOpen"), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedSave,
    ::testing::Values(
        SaveCase{"random_bytes", randomBytes, true, "damaged save file", 3},
        SaveCase{"empty", [] { return std::string(); }, true, "damaged save file", 3},
        SaveCase{"random_bytes_no_backup", randomBytes, false, "no backup, starting empty", 0},
        SaveCase{"cut_short", [] { return std::string("shiftbot-store 1\nTank1=3\nLevelO"); }, true,
                 "damaged save file", 3}),
    [](const auto& info) { return std::string(info.param.what); });

// A number in range for the store but not for the game (99 open worlds of 4) is clamped where
// the game reads it, written back clamped, and the other keys stay as they were.
TEST(OutOfRangeProgress, IsClampedByTheReaderAndTheRestIsKept) {
    const std::string root = scratchDir("out-of-range");
    const std::string dir = root + "/save";
    {
        sb::Store store{fs::path(dir)};
        store.set("LevelOpen", 99);
        store.set("Tank1", 3);
        store.set("Total_Currency", 12345);
    }
    const std::string script = root + "/read.script";
    writeFile(script,
              "frames 2\n"
              "expect value LevelSelection_QVD1.levelOpen == 4\n"
              "expect prefs LevelOpen == 4\n");
    Ended run = runGame({{"--headless", "--content", fixtures("reliability"), "--scene", "Worlds",
                          "--save-dir", dir, "--script", script}});
    EXPECT_EQ(run.exitCode, 0) << run.all();
    sb::Store after{fs::path(dir)};
    EXPECT_EQ(after.get("LevelOpen"), 4);
    EXPECT_EQ(after.get("Tank1"), 3);
    EXPECT_EQ(after.get("Total_Currency"), 12345);
}

// A scene whose reference points nowhere does not start: the message names the file, the
// place in it and the missing object, and the saved progress is not touched.
TEST(BrokenScene, IsRefusedWithWhereAndWhatAndTheSaveIsUntouched) {
    const std::string root = scratchDir("broken-scene");
    const std::string dir = root + "/save";
    const std::string file = writeProgress(dir);
    const std::string before = readFile(file);
    Ended run = runGame({{"--headless", "--content", fixtures("reliability"), "--scene", "Broken",
                          "--save-dir", dir}});
    EXPECT_EQ(run.exitCode, 2) << run.all();
    EXPECT_NE(run.err.find("cannot start: scenes/Broken.json: /objects/0/components/0/success"),
              std::string::npos)
        << run.all();
    EXPECT_NE(run.err.find("\"/nowhere\""), std::string::npos) << run.all();
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(readFile(file), before);
}

// The ad configuration given on the command line: a DOCTYPE with entities (one of them naming
// a local file) is read with no entity expanded, and a document that does not parse is
// refused with a message; either way the game plays on.
TEST(AdConfiguration, EntitiesAreNotExpandedAndABrokenDocumentIsRefusedWhileTheGamePlays) {
    struct Case {
        const char* what;
        std::string document;
        std::string printed;  // what the game then holds as the first interstitial id
        const char* message;  // part of the line logged, or "" for none
    };
    const Case cases[] = {
        {"doctype",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE AdsConfig [\n"
         "  <!ENTITY secret SYSTEM \"file:///etc/passwd\">\n"
         "  <!ENTITY lol \"lollollollollollollollollollol\">\n"
         "  <!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n]>\n"
         "<AdsConfig><Ids FB_InterId=\"&secret;\" FB_2InterId=\"&lol2;\"/></AdsConfig>\n",
         "{\"AdIDs::FB_InterId\":\"&secret;\"}", ""},
        {"cut_short", "<AdsConfig><Ids", "{\"AdIDs::FB_InterId\":\"\"}",
         "ad configuration rejected: "},
    };
    for (const Case& c : cases) {
        const std::string root = scratchDir(std::string("ads-") + c.what);
        writeFile(root + "/ads.xml", c.document);
        writeFile(root + "/read.script", "frames 2\nprint AdIDs::FB_InterId\nframes 30\n");
        Ended run = runGame(
            {{"--headless", "--content", fixtures("reliability"), "--scene", "Ads", "--ads-config",
              root + "/ads.xml", "--save-dir", root + "/save", "--script", root + "/read.script"}});
        EXPECT_EQ(run.exitCode, 0) << c.what << "\n" << run.all();
        EXPECT_NE(run.out.find(c.printed), std::string::npos) << c.what << "\n" << run.all();
        EXPECT_EQ(run.all().find("root:"), std::string::npos) << c.what;
        if (*c.message) {
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.all();
        }
    }
}

}  // namespace
}  // namespace reliability
