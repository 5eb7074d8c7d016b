// What a won level opens in the saved progress.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "mission/LevelUnlock.h"
#include "platform/core/Log.h"
#include "platform/store/Prefs.h"
#include "state/LevelTable.h"

namespace {

using sb::Prefs;

struct UnlockFixture : ::testing::Test {
    sb::LogCapture log;
    void SetUp() override {
        sb::setLogEcho(false);
        Prefs::install(nullptr);
    }
    void TearDown() override { Prefs::install(nullptr); }
};

// Won level x stored keys -> keys afterwards (nullopt: absent before / must stay absent).
struct Case {
    int level;
    std::optional<int> tankBefore;
    std::optional<int> levelOpenBefore;
    std::optional<int> tankAfter;
    std::optional<int> levelOpenAfter;
};

class UnlockTable : public UnlockFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(UnlockTable, WorldKeyAndOpenWorlds) {
    const Case& c = GetParam();
    const std::string tank = "Tank" + std::to_string(c.level / 5 + 1);
    if (c.tankBefore) Prefs::SetInt(tank, *c.tankBefore);
    if (c.levelOpenBefore) Prefs::SetInt("LevelOpen", *c.levelOpenBefore);

    unlockWonLevel(LevelTable::game(), c.level);

    EXPECT_EQ(Prefs::HasKey(tank), c.tankAfter.has_value());
    if (c.tankAfter) {
        EXPECT_EQ(Prefs::GetInt(tank), *c.tankAfter);
    }
    EXPECT_EQ(Prefs::HasKey("LevelOpen"), c.levelOpenAfter.has_value());
    if (c.levelOpenAfter) {
        EXPECT_EQ(Prefs::GetInt("LevelOpen"), *c.levelOpenAfter);
    }
    // Only the won level's world key is ever touched.
    for (int w = 1; w <= 4; ++w) {
        const std::string other = "Tank" + std::to_string(w);
        if (other != tank) {
            EXPECT_FALSE(Prefs::HasKey(other));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, UnlockTable,
    ::testing::Values(
        // First win of level 0 opens level 1.
        Case{0, 1, std::nullopt, 2, std::nullopt},
        // Replaying an older level changes nothing.
        Case{2, 5, std::nullopt, 5, std::nullopt}, Case{1, 3, 1, 3, 1},
        // The highest open level opens the next one.
        Case{3, 4, std::nullopt, 5, std::nullopt}, Case{10, 1, std::nullopt, 2, std::nullopt},
        Case{13, 4, std::nullopt, 5, std::nullopt},
        // A level won before its world's key exists or while it is 0 or less (reached by
        // "next"): the key counts as 1, so the world's first level opens its second.
        Case{5, std::nullopt, std::nullopt, 2, std::nullopt},
        Case{5, 0, std::nullopt, 2, std::nullopt},
        Case{10, std::nullopt, std::nullopt, 2, std::nullopt},
        Case{15, -3, std::nullopt, 2, std::nullopt},
        Case{0, std::nullopt, std::nullopt, 2, std::nullopt},
        // ... and a later level of it, won without the first, opens nothing and writes nothing.
        Case{6, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        Case{16, 0, std::nullopt, 0, std::nullopt},
        // A level that was not open: the key only moves when it equals the level's place.
        Case{7, 1, std::nullopt, 1, std::nullopt}, Case{7, 3, std::nullopt, 4, std::nullopt},
        // Last level of world 1: the world is marked complete and world 2 opens.
        Case{4, 5, std::nullopt, 6, 2}, Case{4, 5, 1, 6, 2}, Case{4, 5, 2, 6, 2},
        Case{4, 5, 3, 6, 3},  // more worlds open already: never lowered
        Case{4, 4, 0, 6, 2}, Case{4, 6, 1, 6, 2},
        // Last level won with the key below 4: the key stays, the next world still opens.
        Case{4, 2, 1, 2, 2}, Case{9, std::nullopt, std::nullopt, std::nullopt, 3},
        Case{9, 5, 3, 6, 3}, Case{9, 5, 4, 6, 4}, Case{14, 5, 2, 6, 4}, Case{14, 5, 9, 6, 9},
        // The last world: no fifth world.
        Case{19, 4, 4, 6, 4}, Case{19, 5, 2, 6, 4}, Case{19, 3, 4, 3, 4}, Case{19, 5, 7, 6, 7}));

// Playing on with "next" from world 1's last level into world 2, whose level screen was never
// opened: each win opens the next level there.
TEST_F(UnlockFixture, PlayingOnIntoANewWorldOpensItsLevels) {
    Prefs::SetInt("Tank1", 5);
    Prefs::SetInt("LevelOpen", 1);
    unlockWonLevel(LevelTable::game(), 4);
    EXPECT_FALSE(Prefs::HasKey("Tank2"));
    unlockWonLevel(LevelTable::game(), 5);
    EXPECT_EQ(Prefs::GetInt("Tank2"), 2);
    unlockWonLevel(LevelTable::game(), 6);
    EXPECT_EQ(Prefs::GetInt("Tank2"), 3);
    EXPECT_EQ(Prefs::GetInt("Tank1"), 6);
    EXPECT_EQ(Prefs::GetInt("LevelOpen"), 2);
}

TEST_F(UnlockFixture, IndexOutsideTheLevelsWritesNothing) {
    for (int level : {-1, 20, 99}) {
        unlockWonLevel(LevelTable::game(), level);
    }
    for (const char* key : {"Tank1", "Tank2", "Tank3", "Tank4", "Tank0", "Tank5", "LevelOpen"})
        EXPECT_FALSE(Prefs::HasKey(key)) << key;
}

TEST_F(UnlockFixture, DiagnosticLines) {
    Prefs::SetInt("LevelOpen", 1);
    Prefs::SetInt("Tank1", 5);
    unlockWonLevel(LevelTable::game(), 4);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"levelopen1", "levelopen1", "levelopenbefore1",
                                                     "levelopenafter2", "levelopenafter2"}));
    log.clear();
    unlockWonLevel(LevelTable::game(), 6);
    EXPECT_EQ(log.count("inCurrLevelIndex6"), 1);
    log.clear();
    unlockWonLevel(LevelTable::game(), 9);
    EXPECT_FALSE(log.contains("levelopenbefore2"));
    EXPECT_EQ(log.count("levelopenafter3"), 2);
}

}  // namespace
