#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sb {
class World;
}

// What one level asks of the player.
struct LevelRow {
    // Destroyed traffic cars that win the level.
    int32_t carTarget = 0;
    // Seconds on the countdown.
    int32_t timeLimit = 0;
    // The line the briefing shows; empty for a level without one (the label keeps its text).
    std::string briefing;
    // Whether the helicopter and the plane may be chosen; a locked request only shows the
    // "unlock" message.
    bool flyingForms = false;
};

// The game's levels in play order, in worlds of equal size: level i (counted from 0 over all
// worlds) is place i % levelsPerWorld + 1 of world i / levelsPerWorld + 1. This is the one
// place that knows how many levels and worlds there are and what each level asks; the
// selection screens, the objective, the countdown, the briefing, the end dialogs, the unlock
// bookkeeping and the command line all ask it. Level data is the game's, not a scene's, so
// no scene can change a level's target, limit or line.
class LevelTable {
  public:
    // Throws std::invalid_argument unless there is at least one level and every world is
    // full.
    LevelTable(int32_t levelsPerWorld, std::vector<LevelRow> rows);

    int32_t levelCount() const { return static_cast<int32_t>(rows_.size()); }
    int32_t levelsPerWorld() const { return levelsPerWorld_; }
    int32_t worldCount() const { return levelCount() / levelsPerWorld_; }
    int32_t lastLevel() const { return levelCount() - 1; }

    bool hasLevel(int32_t level) const { return level >= 0 && level < levelCount(); }
    bool hasWorld(int32_t world) const { return world >= 1 && world <= worldCount(); }
    // The level's row; null for an index that is no level.
    const LevelRow* row(int32_t level) const;
    // World 1..worldCount() of a level; 0 for an index that is no level.
    int32_t worldOf(int32_t level) const;
    // Place 1..levelsPerWorld() of a level in its world; 0 for an index that is no level.
    int32_t placeInWorld(int32_t level) const;
    // The first level of world 1..worldCount(); -1 for a number that is no world.
    int32_t firstLevelOf(int32_t world) const;
    // The level after `level` in play order: straight on across the worlds, and the first
    // level again after the last one or after an index that is no level.
    int32_t nextLevel(int32_t level) const;

    // The levels the game ships with.
    static const LevelTable& game();
    // The levels `world` plays: the game's own, unless use() gave it others.
    static const LevelTable& of(const sb::World& world);
    // From now on `world` plays `table` (kept by value, so it outlives any caller's copy).
    // For tests and tools that run a world of another shape.
    static void use(sb::World& world, LevelTable table);

  private:
    int32_t levelsPerWorld_;
    std::vector<LevelRow> rows_;
};
