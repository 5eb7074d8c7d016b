// What belongs together is saved together. A win of a world's last level changes the world key
// and the count of open worlds; a purchase changes the money and the robot's ownership. Each is
// one change to the player: whatever happens to a save (a failed write, fsync or rename, or the
// game killed between any two of its steps) the save folder holds both halves or neither, and
// never loses progress an earlier save had confirmed.
//
// The changes run through the game's own code (the unlock rule of a won level, the robot
// selection with priced robots) in a world that saves at the end of each frame, as the game does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "menus/PlayerSelection.h"
#include "mission/LevelUnlock.h"
#include "platform/core/Log.h"
#include "platform/store/Prefs.h"
#include "platform/store/SaveFile.h"
#include "platform/store/SaveSystem.h"
#include "platform/store/Store.h"
#include "reliability/GameProcess.h"
#include "state/GlobalScripts.h"
#include "state/LevelTable.h"
#include "support/TestWorld.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;
using Values = sb::Store::Values;
using Step = sb::SaveFile::Step;

// Progress the player already has, which no later save may lose.
const Values kConfirmed = {{"Tank2", 3}, {"GDPRConsentAd", 1}};

Values with(Values base, const Values& more) {
    for (const auto& [k, v] : more)
        base[k] = v;
    return base;
}

struct Change {
    const char* tag;
    Values before;  // on disk when the change starts
    Values after;   // the halves of the change
};

// Winning level 5 (index 4), the last of world 1, with its fifth level open.
const Change kWin{
    "Win", with(kConfirmed, {{"Tank1", 5}, {"LevelOpen", 1}}), {{"Tank1", 6}, {"LevelOpen", 2}}};
// Buying robot 1 for 100 with 120 in the wallet.
const Change kPurchase{"Purchase",
                       with(kConfirmed, {{"Total_Currency", 120}, {"car1", 0}}),
                       {{"Total_Currency", 20}, {"car1", 1}}};

void writeProgress(const fs::path& dir, const Values& values) {
    sb::Store store(dir);
    for (const auto& [k, v] : values)
        ASSERT_TRUE(store.set(k, v));
    ASSERT_TRUE(store.flush());
}

// What the next start of the game reads from the folder.
Values nextStartReads(const fs::path& dir) {
    sb::Store store(dir);
    Values v;
    for (const auto& [k, value] : store.entries())
        v[k] = value;
    return v;
}

// The game in one frame-driven world: the robot selection with priced robots, and the unlock
// rule, saving through the frame as the game does.
class Game {
  public:
    explicit Game(const fs::path& dir) {
        sb::Prefs::install(std::make_shared<sb::Store>(dir));
        sb::SaveSystem::of(tw_.world());
        screen_ = &tw_.add<PlayerSelection>("PlayerSelection");
        screen_->Players = {&tw_.object("r0"), &tw_.object("r1"), &tw_.object("r2")};
        screen_->Players_Price = {0, 100, 250};
        screen_->Player_Selection_Panel = &tw_.object("panel");
        sure_ = &tw_.object("sure");
        sure_->setActive(false);
        screen_->Are_You_Sure = sure_;
        driver_ = &tw_.add<Driver>("driver");
        tw_.frame();               // the screen starts: robot 0 shown
        screen_->Right_Pressed();  // robot 1, priced 100
        tw_.frame();
    }
    ~Game() { sb::Prefs::install(nullptr); }

    // Makes the change inside one frame, as a press of the game's buttons would.
    void make(const Change& change) {
        if (&change == &kWin) {
            driver_->once = [] { unlockWonLevel(LevelTable::game(), 4); };
        } else {
            driver_->once = [this] {
                screen_->onBuyButtonPressed();
                screen_->onYesButtonPressed();
            };
        }
        tw_.frame();
    }
    // Puts the keys back as they were before the change, in a frame of its own.
    void undo(const Change& change) {
        driver_->once = [&change] {
            for (const auto& [k, v] : change.before)
                sb::Prefs::SetInt(k, v);
        };
        tw_.frame();
    }
    void seconds(double s) { tw_.seconds(s); }

  private:
    struct Driver : sb::Behaviour {
        std::function<void()> once;
        void onFrame() override {
            if (!once) return;
            auto fn = std::move(once);
            once = nullptr;
            fn();
        }
    };
    sb::test::TestWorld tw_;
    PlayerSelection* screen_ = nullptr;
    sb::SceneObject* sure_ = nullptr;
    Driver* driver_ = nullptr;
};

// "both", "neither", or a description of the torn state.
std::string halves(const Values& disk, const Change& change) {
    int present = 0;
    for (const auto& [k, v] : change.after) {
        auto it = disk.find(k);
        if (it != disk.end() && it->second == v) ++present;
    }
    if (present == static_cast<int>(change.after.size())) return "both";
    if (present == 0) return "neither";
    std::string torn = "torn:";
    for (const auto& [k, v] : disk)
        torn += " " + k + "=" + std::to_string(v);
    return torn;
}

bool keepsConfirmed(const Values& disk) {
    for (const auto& [k, v] : kConfirmed) {
        auto it = disk.find(k);
        if (it == disk.end() || it->second != v) return false;
    }
    return true;
}

// The steps (and files) of the save that the change makes, counted once through the seam.
std::vector<std::pair<Step, fs::path>> stepsOfTheSave(const Change& change, const fs::path& dir) {
    fs::remove_all(dir);
    writeProgress(dir, change.before);
    std::vector<std::pair<Step, fs::path>> steps;
    {
        Game game(dir);
        sb::SaveFile::setFaultHook([&](Step step, const fs::path& file) {
            steps.emplace_back(step, file);
            return 0;
        });
        game.make(change);
        sb::SaveFile::setFaultHook(nullptr);
    }
    return steps;
}

class SavedTogether : public ::testing::TestWithParam<const Change*> {
  protected:
    void SetUp() override { sb::setLogEcho(false); }
    void TearDown() override {
        sb::SaveFile::setFaultHook(nullptr);
        sb::setLogEcho(true);
    }
};

// A failure at each step: the folder keeps the state before the change (a failure on the way
// to the backup costs only the backup, and one after the rename only its durability), the
// player is told, the change holds in memory, and the retry a second later saves both halves.
TEST_P(SavedTogether, AFailureAtAnyStepOfTheSaveKeepsBothHalvesOrNeitherAndTheRetrySavesBoth) {
    const Change& change = *GetParam();
    const fs::path dir = scratchDir(std::string("together-fail-") + change.tag);
    const auto steps = stepsOfTheSave(change, dir / "count");
    ASSERT_GE(steps.size(), 5u);
    int failed = 0;
    for (std::size_t at = 0; at < steps.size(); ++at) {
        SCOPED_TRACE(std::string("failing the ") + sb::SaveFile::stepName(steps[at].first) +
                     " of " + steps[at].second.filename().string());
        const fs::path save = dir / std::to_string(at);
        writeProgress(save, change.before);
        {
            Game game(save);
            std::size_t seen = 0;
            sb::SaveFile::setFaultHook(
                [&](Step, const fs::path&) { return seen++ == at ? EIO : 0; });
            game.make(change);
            sb::SaveFile::setFaultHook(nullptr);
            for (const auto& [k, v] : change.after)
                EXPECT_EQ(sb::Prefs::GetInt(k), v) << k << " is kept in memory";
            auto parsed = sb::Store::parse(readFile((save / "progress.sav").string()));
            ASSERT_TRUE(parsed.has_value()) << "the save file is damaged";
            const std::string now = halves(*parsed, change);
            EXPECT_TRUE(now == "both" || now == "neither") << now;
            EXPECT_TRUE(keepsConfirmed(*parsed));
            if (sb::Prefs::current().saving() == sb::Store::Saving::Failing) {
                ++failed;
                EXPECT_NE(sb::Prefs::current().problem(), "");
                game.seconds(1.1);
                EXPECT_EQ(sb::Prefs::current().saving(), sb::Store::Saving::Working);
            } else {
                EXPECT_EQ(now, "both") << "a save reported done must be on disk";
            }
        }
        const Values next = nextStartReads(save);
        EXPECT_EQ(halves(next, change), "both");
        EXPECT_TRUE(keepsConfirmed(next));
    }
    EXPECT_GE(failed, 4) << "the writes, fsyncs and renames of the save file itself fail it";
}

// The game killed at each step of the save: the next start reads both halves or neither, and
// every confirmed key.
TEST_P(SavedTogether, AKillAtAnyStepOfTheSaveLeavesBothHalvesOrNeither) {
    const Change& change = *GetParam();
    const fs::path dir = scratchDir(std::string("together-kill-") + change.tag);
    const auto steps = stepsOfTheSave(change, dir / "count");
    ASSERT_GE(steps.size(), 5u);
    int both = 0, neither = 0;
    for (std::size_t at = 0; at <= steps.size(); ++at) {
        const std::string where = at < steps.size()
                                      ? std::string("before the ") +
                                            sb::SaveFile::stepName(steps[at].first) + " of " +
                                            steps[at].second.filename().string()
                                      : std::string("after the save");
        SCOPED_TRACE("killed " + where);
        const fs::path save = dir / std::to_string(at);
        writeProgress(save, change.before);
        fflush(nullptr);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0) << std::strerror(errno);
        if (pid == 0) {
            {
                Game game(save);
                std::size_t seen = 0;
                sb::SaveFile::setFaultHook([&](Step, const fs::path&) {
                    if (seen++ == at) ::raise(SIGKILL);
                    return 0;
                });
                game.make(change);
                ::raise(SIGKILL);
            }
            ::_exit(1);
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        const Values next = nextStartReads(save);
        const std::string got = halves(next, change);
        EXPECT_TRUE(got == "both" || got == "neither") << got;
        EXPECT_TRUE(keepsConfirmed(next));
        EXPECT_FALSE(fs::exists(save / "progress.sav.corrupt"));
        both += got == "both";
        neither += got == "neither";
        if (at == steps.size()) {
            EXPECT_EQ(got, "both") << "a finished save is kept";
        }
    }
    EXPECT_GT(neither, 0);
    EXPECT_GT(both, 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, SavedTogether, ::testing::Values(&kWin, &kPurchase),
                         [](const auto& info) { return std::string(info.param->tag); });

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SB_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(SB_UNDER_ASAN)
constexpr int kDefaultKillRounds = 10;  // the sanitizer build runs the seam tests above in full
#else
constexpr int kDefaultKillRounds = 100;
#endif

// SHIFTBOT_KILL_ROUNDS sets the number of rounds for a longer soak.
int killRounds() {
    if (const char* env = std::getenv("SHIFTBOT_KILL_ROUNDS")) {
        const int n = std::atoi(env);
        if (n > 0) return n;
    }
    return kDefaultKillRounds;
}

// The game making the win and the purchase and undoing them, frame after frame, is killed at a
// random moment. Every frame reports when it ended (its save done); the folder must then hold
// the state after the last reported frame or after the one in flight, which keeps each change
// whole and loses nothing that was reported.
TEST(SavedTogetherUnderKill, RandomKillsNeverSplitAChangeNorLoseASavedOne) {
    sb::setLogEcho(false);
    const fs::path dir = scratchDir("together-random");
    // The four states the cycle goes through, in order.
    const Values start = with(kWin.before, kPurchase.before);
    const std::vector<Values> cycle = {with(start, kWin.after), start, with(start, kPurchase.after),
                                       start};
    const int rounds = killRounds();
    std::mt19937 rng(20261225);
    std::uniform_int_distribution<long> delayUs(0, 30000);
    int torn = 0, lost = 0, midSave = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(dir);
        writeProgress(dir, start);
        int reports[2];
        ASSERT_EQ(::pipe(reports), 0);
        fflush(nullptr);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(reports[0]);
            Game game(dir);
            const char ready = 'r';
            if (::write(reports[1], &ready, 1) != 1) ::_exit(2);
            for (int32_t frame = 1;; ++frame) {
                switch ((frame - 1) % 4) {
                    case 0:
                        game.make(kWin);
                        break;
                    case 1:
                        game.undo(kWin);
                        break;
                    case 2:
                        game.make(kPurchase);
                        break;
                    default:
                        game.undo(kPurchase);
                        break;
                }
                if (::write(reports[1], &frame, sizeof frame) != sizeof frame) ::_exit(3);
            }
        }
        ::close(reports[1]);
        char ready = 0;
        ASSERT_EQ(::read(reports[0], &ready, 1), 1);
        timespec delay{0, delayUs(rng) * 1000};
        ::nanosleep(&delay, nullptr);
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        std::string reported;
        char buffer[4096];
        for (ssize_t n; (n = ::read(reports[0], buffer, sizeof buffer)) > 0;)
            reported.append(buffer, static_cast<std::size_t>(n));
        ::close(reports[0]);
        const int done = static_cast<int>(reported.size() / sizeof(int32_t));
        const Values& last = done == 0 ? start : cycle[static_cast<std::size_t>((done - 1) % 4)];
        const Values& inFlight = cycle[static_cast<std::size_t>(done % 4)];

        // The keys of the two changes and the confirmed ones (the screen keeps its own too).
        Values next;
        for (const auto& [k, v] : nextStartReads(dir))
            if (start.count(k)) next[k] = v;
        const bool whole = halves(next, kWin) != "neither" ? halves(next, kWin) == "both" : true;
        const bool wholePurchase =
            halves(next, kPurchase) != "neither" ? halves(next, kPurchase) == "both" : true;
        if (!whole || !wholePurchase) ++torn;
        if (next != last && next != inFlight) {
            ++lost;
            ADD_FAILURE() << "after " << done << " saved frames the folder holds "
                          << halves(next, kWin) << " / " << halves(next, kPurchase);
        }
        midSave += next == inFlight && done > 0 ? 1 : 0;
    }
    std::cout << "[ kill rounds ] " << rounds << " rounds, " << torn << " split changes, " << lost
              << " states neither saved nor in flight, " << midSave
              << " kills that landed after a save began\n";
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(lost, 0);
    sb::setLogEcho(true);
}

}  // namespace
}  // namespace reliability
