// Saved progress survives the game being killed at any moment. The real executable, in the
// city of the first level, wins level after level through the game's own success dialog (which
// opens the next level in the store),
// and is killed with SIGKILL at a random moment; the store it leaves must hold, for every key,
// the value before the win in flight or after it, and never lose a win the game had already
// saved (a win is saved at the end of its frame; the script lets a frame pass after each win,
// so a win is saved once the next one has begun, which the game logs as "levelopen<N>").
//
// Also here: a full disk (a file-size limit), on which the win's save fails, the game goes on
// with the progress in memory, shows the player why it cannot save, and the save file keeps the
// previous values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "mission/LevelUnlock.h"
#include "platform/core/Log.h"
#include "platform/store/Prefs.h"
#include "platform/store/Store.h"
#include "reliability/GameProcess.h"
#include "state/LevelTable.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;
using Values = sb::Store::Values;

constexpr int kLevels = 20;

// A fresh player's progress: the first level of every world open, the first world open.
Values freshProgress() {
    return {{"LevelOpen", 1}, {"Tank1", 1}, {"Tank2", 1}, {"Tank3", 1}, {"Tank4", 1}};
}

// The progress after each win of levels first..19, computed by the game's own unlock rule on a
// memory store: states[0] before the first of them, states[i] after the i-th.
std::vector<Values> progressOfWins(const Values& before, int first) {
    auto store = std::make_shared<sb::Store>();
    for (const auto& [k, v] : before)
        store->set(k, v);
    sb::Prefs::install(store);
    sb::setLogEcho(false);
    std::vector<Values> states;
    auto snapshot = [&] {
        Values v;
        for (const auto& [k, value] : store->entries())
            v[k] = value;
        states.push_back(v);
    };
    snapshot();
    for (int level = first; level < kLevels; ++level) {
        unlockWonLevel(LevelTable::game(), level);
        snapshot();
    }
    sb::Prefs::install(std::make_shared<sb::Store>());
    sb::setLogEcho(true);
    return states;
}

std::string winScript(int first) {
    std::ostringstream s;
    s << "# Wins levels " << first << " to " << kLevels - 1 << " through the success dialog.\n";
    for (int level = first; level < kLevels; ++level) {
        s << "set GameDialogs_QVD1.diaCalled false\n"
          << "set GlobalScripts::CurrLevelIndex " << level << "\n"
          << "call GameDialogs_QVD1.Dia_Success\n"
          << "frames 1\n";
    }
    return s.str();
}

void writeProgress(const std::string& dir, const Values& values) {
    sb::Store store{fs::path(dir)};
    for (const auto& [k, v] : values)
        ASSERT_TRUE(store.set(k, v));
}

// The game's own first level in the city, or the fixture level of the dialogs alone.
std::vector<std::string> winArgs(const std::string& dir, const std::string& script,
                                 bool city = false) {
    std::vector<std::string> args = {"--headless", "--save-dir", dir, "--script", script};
    if (city) {
        args.insert(args.end(), {"--level", "0"});
    } else {
        args.insert(args.end(), {"--content", fixtures("reliability"), "--scene", "Win"});
    }
    return args;
}

// Wins the run began: each logs "levelopen<N>" twice before anything else.
int winsBegun(const Ended& run) {
    int lines = 0;
    std::size_t pos = 0;
    const std::string prefix = "levelopen";
    while ((pos = run.err.find(prefix, pos)) != std::string::npos) {
        const bool lineStart = pos == 0 || run.err[pos - 1] == '\n';
        const std::size_t next = pos + prefix.size();
        if (lineStart && next < run.err.size() &&
            (std::isdigit(static_cast<unsigned char>(run.err[next])) || run.err[next] == '-'))
            ++lines;
        pos = next;
    }
    return (lines + 1) / 2;
}

std::string describe(const Values& v) {
    std::string s;
    for (const auto& [k, value] : v)
        s += k + "=" + std::to_string(value) + " ";
    return s;
}

TEST(ProgressUnderKill, EveryKeyHoldsTheOldOrTheNewValueAndNoFinishedWinIsLost) {
    const std::string root = scratchDir("kill");
    const std::string dir = root + "/save";
    const std::string script = root + "/wins.script";

    // One whole run first: it must win every level, and it gives the span to kill within.
    writeProgress(dir, freshProgress());
    writeFile(script, winScript(0));
    Launch first{winArgs(dir, script, true)};
    first.mark = "misionsucess";
    Ended whole = runGame(first);
    ASSERT_EQ(whole.exitCode, 0) << whole.all();
    ASSERT_EQ(whole.countLines("levelopenafter"), 2 * kLevels) << whole.all();
    ASSERT_GE(whole.markSeconds, 0);
    const std::vector<Values> all = progressOfWins(freshProgress(), 0);
    {
        sb::Store after{fs::path(dir)};
        Values got;
        for (const auto& [k, v] : after.entries())
            got[k] = v;
        ASSERT_EQ(got, all.back()) << describe(got);
    }

    std::mt19937 rng(20261222);
    constexpr int kRounds = 100;
    int killedMidway = 0, torn = 0, losses = 0, notOldOrNew = 0;
    for (int round = 0; round < kRounds; ++round) {
        // From a random point of the game, so that every kind of unlock is in flight somewhere.
        const int first = std::uniform_int_distribution<int>(0, kLevels - 1)(rng);
        const Values before = all[static_cast<size_t>(first)];
        fs::remove_all(dir);
        writeProgress(dir, before);
        writeFile(script, winScript(first));
        const std::vector<Values> states = progressOfWins(before, first);
        // Mostly while it wins, timed from its first win (loading the city takes far longer
        // than all the wins, and longer still under a sanitizer), and now and then at any
        // moment of the start.
        Launch launch{winArgs(dir, script, true)};
        // The wins end with the last line the game logs.
        const double winning = whole.lastErrSeconds - whole.markSeconds;
        double at;
        if (round % 10 == 9) {
            at = std::uniform_real_distribution<double>(0.0, whole.markSeconds)(rng);
            launch.killAfterSeconds = at;
        } else {
            at = std::uniform_real_distribution<double>(0.0, winning * 1.2)(rng);
            launch.mark = "misionsucess";
            launch.killAfterMarkSeconds = at;
        }
        Ended run = runGame(launch);
        ASSERT_TRUE(run.killed || run.exitCode == 0) << run.all();

        const int wins = static_cast<int>(states.size()) - 1;
        const int finished = run.exitCode == 0 ? wins : std::max(0, winsBegun(run) - 1);
        ASSERT_LE(finished, wins);
        if (run.killed && finished > 0 && finished < wins) ++killedMidway;

        const std::string file = dir + "/" + std::string(sb::Store::kFileName);
        auto parsed = sb::Store::parse(readFile(file));
        if (!parsed) {
            ++torn;
            ADD_FAILURE() << "round " << round << ": the save file is damaged after a kill at "
                          << at << " s";
            continue;
        }
        EXPECT_FALSE(fs::exists(file + ".corrupt")) << "round " << round;
        // The game's view of it, as the next start reads it.
        sb::Store reopened{fs::path(dir)};
        const Values& done = states[static_cast<size_t>(finished)];
        const Values& inFlight = states[static_cast<size_t>(std::min(finished + 1, wins))];
        for (const auto& [key, want] : inFlight) {
            const int32_t got = reopened.get(key);
            const int32_t old = done.count(key) ? done.at(key) : 0;
            if (got != old && got != want) {
                ++notOldOrNew;
                ADD_FAILURE() << "round " << round << ": " << key << "=" << got << ", expected "
                              << old << " or " << want << " after " << finished << " wins";
            }
            if (got < old) ++losses;
        }
    }
    std::cout << "[ kill rounds ] " << kRounds << " rounds, " << killedMidway
              << " killed between wins, " << torn << " damaged files, " << losses << " lost wins, "
              << notOldOrNew << " values neither old nor new\n";
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(losses, 0);
    EXPECT_EQ(notOldOrNew, 0);
    // The moments must land inside the run, or the test shows nothing.
    EXPECT_GE(killedMidway, kRounds / 10);
}

TEST(ProgressOnAFullDisk, TheWinIsKeptInMemoryTheGameGoesOnAndTheFileKeepsTheOldValues) {
    const std::string root = scratchDir("fulldisk");
    const std::string dir = root + "/save";
    const std::string script = root + "/win.script";
    writeProgress(dir, freshProgress());
    const std::string file = dir + "/" + std::string(sb::Store::kFileName);
    const std::string bytesBefore = readFile(file);
    writeFile(script,
              "set GlobalScripts::CurrLevelIndex 0\n"
              "call GameDialogs_QVD1.Dia_Success\n"
              "expect log \"misionsucess\"\n"
              "expect prefs Tank1 == 2\n"
              "expect active SaveNotice.panel == false\n"  // saved at the end of the frame
              "frames 1\n"
              "expect active SaveNotice.panel == true\n"
              "expect text SaveNotice.label == \"Progress could not be saved: the disk is full. "
              "It is kept while the game runs and saved as soon as that works again.\"\n"
              "frames 30\n"
              "set GameDialogs_QVD1.diaCalled false\n"
              "set GlobalScripts::CurrLevelIndex 1\n"
              "call GameDialogs_QVD1.Dia_Success\n"
              "expect prefs Tank1 == 3\n"
              "frames 30\n");
    Launch launch{winArgs(dir, script)};
    launch.fileSizeLimit = 16;  // not even the version line fits
    Ended run = runGame(launch);
    EXPECT_EQ(run.exitCode, 0) << run.all();
    EXPECT_NE(run.err.find("changes kept in memory only"), std::string::npos) << run.all();
    EXPECT_EQ(readFile(file), bytesBefore);
    sb::Store reopened{fs::path(dir)};
    EXPECT_EQ(reopened.get("Tank1"), 1);
    EXPECT_EQ(reopened.get("LevelOpen"), 1);
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == sb::Store::kFileName || name == sb::Store::kLockFileName ||
                    name.ends_with(".bak"))
            << "left behind: " << name;
    }
}

}  // namespace
}  // namespace reliability
