// The level table: the game's twenty levels as they ship, the world arithmetic every screen
// and dialog relies on, tables that cannot be played, and a world given a table of its own.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "state/LevelTable.h"

namespace {

// Levels count from 0, so twenty levels end at 19, and 20 / 5 gives the four worlds.
TEST(GameLevels, FourWorldsOfFive) {
    const LevelTable& t = LevelTable::game();
    EXPECT_EQ(t.levelCount(), 20);
    EXPECT_EQ(t.levelsPerWorld(), 5);
    EXPECT_EQ(t.worldCount(), 4);
    EXPECT_EQ(t.lastLevel(), 19);
}

TEST(GameLevels, TargetsLimitsAndFlyingFormsByLevel) {
    // Both arrays are indexed by the zero-based level; each printed line holds ten levels, which
    // is two worlds.
    const int targets[20] = {5, 10, 15, 20, 25, 25, 20, 15, 10, 9,
                             8, 7,  6,  5,  12, 13, 14, 15, 8,  7};
    const int limits[20] = {200, 250, 300, 300, 300, 300, 300, 300, 300, 300,
                            200, 200, 20,  300, 300, 300, 300, 200, 200, 20};
    const LevelTable& t = LevelTable::game();
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const LevelRow* row = t.row(i);
        // An assertion rather than an expectation, because the row is dereferenced right after it.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->carTarget, targets[i]);
        EXPECT_EQ(row->timeLimit, limits[i]);
        // Locked through the first world only.
        EXPECT_EQ(row->flyingForms, i >= 5);
    }
    // Just below the range, just above it and far outside: each gives a null row, so callers can
    // test the pointer.
    for (int i : {-1, 20, 1000})
        EXPECT_EQ(t.row(i), nullptr) << i;
}

TEST(GameLevels, BriefingLinesOfTheFirstTenLevelsOnly) {
    const std::vector<std::string> lines = {
        "Welcome to Mission 1, Destroy 5 Cars to finish your mission.",
        "Welcome to Mission 2, Destroy 10 Cars to finish your mission. Tip: Tranform Robot to "
        "Car.",
        "Welcome to Mission 3, Destroy 15 Cars to finish your mission. Tip: Tranform Robot to "
        "Car or Rhino.",
        "Welcome to Mission 4, Destroy 20 Cars to finish your mission.",
        "Welcome to Mission 5, Destroy 25 Cars to finish your mission.",
        "Welcome to Mission 6, Destroy 25 Cars to finish your mission.",
        "Welcome to Mission 7, Destroy 20 Cars to finish your mission.",
        "Welcome to Mission 8, Destroy 15 Cars to finish your mission.",
        "Welcome to Mission 9, Destroy 10 Cars to finish your mission.",
        "Welcome to Mission 10, Destroy 5 Cars to finish your mission.",
    };
    const LevelTable& t = LevelTable::game();
    // The index counts from 0 and the text from 1, so lines[0] speaks of Mission 1; levels 10 to
    // 19 have an empty briefing.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(t.row(i)->briefing, i < 10 ? lines[static_cast<size_t>(i)] : "") << i;
}

TEST(LevelTableShape, WorldAndPlaceOfEachLevel) {
    // Levels count from 0, worlds and places from 1, which leaves 0 free to mean "no such level".
    // Level 9 is in world 9 / 5 + 1 = 2 at place 9 % 5 + 1 = 5.
    struct Case {
        int level, world, place;
    };
    const LevelTable& t = LevelTable::game();
    for (const Case& c :
         {Case{0, 1, 1}, Case{4, 1, 5}, Case{5, 2, 1}, Case{9, 2, 5}, Case{10, 3, 1},
          Case{14, 3, 5}, Case{15, 4, 1}, Case{19, 4, 5}, Case{-1, 0, 0}, Case{20, 0, 0}}) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(t.hasLevel(c.level), c.world != 0);
        EXPECT_EQ(t.worldOf(c.level), c.world);
        EXPECT_EQ(t.placeInWorld(c.level), c.place);
    }
    for (int w = 1; w <= 4; ++w)
        EXPECT_EQ(t.firstLevelOf(w), 5 * (w - 1)) << w;
    // World 0 is as invalid as 5, and the answer is -1 because 0 is itself a real first level.
    for (int w : {0, 5, -1}) {
        EXPECT_FALSE(t.hasWorld(w)) << w;
        EXPECT_EQ(t.firstLevelOf(w), -1) << w;
    }
}

TEST(LevelTableShape, AnotherShapeCountsItsOwnWorlds) {
    // Six default rows in worlds of three: level 3 opens world 2, and level 5 has place 5 % 3 + 1
    // = 3. A five-level world wired into the arithmetic would fail here.
    const LevelTable t(3, std::vector<LevelRow>(6));
    EXPECT_EQ(t.levelCount(), 6);
    EXPECT_EQ(t.worldCount(), 2);
    EXPECT_EQ(t.worldOf(2), 1);
    EXPECT_EQ(t.worldOf(3), 2);
    EXPECT_EQ(t.placeInWorld(5), 3);
    EXPECT_EQ(t.firstLevelOf(2), 3);
    EXPECT_FALSE(t.hasWorld(3));
    EXPECT_EQ(t.nextLevel(4), 5);
    // After the last level the count wraps round to level 0.
    EXPECT_EQ(t.nextLevel(5), 0);
}

TEST(LevelTableShape, ATableThatCannotBePlayedIsRefused) {
    EXPECT_THROW(LevelTable(5, {}), std::invalid_argument);
    EXPECT_THROW(LevelTable(0, std::vector<LevelRow>(3)), std::invalid_argument);
    // -2 divides 4 without a remainder, so a divisibility check alone would let this shape
    // through.
    EXPECT_THROW(LevelTable(-2, std::vector<LevelRow>(4)), std::invalid_argument);
    // A world short of levels.
    EXPECT_THROW(LevelTable(3, std::vector<LevelRow>(7)), std::invalid_argument);
    EXPECT_NO_THROW(LevelTable(1, std::vector<LevelRow>(1)));
}

TEST(LevelTableOfAWorld, TheGamesOwnUntilGivenAnother) {
    sb::World a, b;
    // Addresses are compared, not contents: a world without a table of its own shares the one game
    // table.
    EXPECT_EQ(&LevelTable::of(a), &LevelTable::game());
    {
        std::vector<LevelRow> rows(6);
        // The game's own row 3 has a target of 20, so reading 42 later proves which table
        // answered.
        rows[3].carTarget = 42;
        LevelTable::use(a, LevelTable(3, rows));
    }  // the caller's copy is gone; the world keeps its own
    EXPECT_EQ(LevelTable::of(a).levelCount(), 6);
    EXPECT_EQ(LevelTable::of(a).row(3)->carTarget, 42);
    // Another world still plays the game's levels.
    EXPECT_EQ(&LevelTable::of(b), &LevelTable::game());
    // Given a table again, the world plays the new one.
    LevelTable::use(a, LevelTable(2, std::vector<LevelRow>(2)));
    // Two rows at two a world make one world, where the replaced table had two.
    EXPECT_EQ(LevelTable::of(a).worldCount(), 1);
}

}  // namespace
