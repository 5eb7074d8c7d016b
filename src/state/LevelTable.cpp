/*
 * Holds the shipped levels and answers index questions about them. Levels count from 0 but worlds
 * and places from 1, and the constructor's checks let the lookups divide without testing again.
 * For a given world, of() returns the table that use() stored there as a world system, or else the
 * shared one from game().
 */
#include "state/LevelTable.h"

#include <stdexcept>
#include <utility>

#include "platform/core/World.h"

namespace {

// Four worlds of five. The briefing lines are fixed texts: the target a level really asks
// for is the carTarget column, and level 10's differs from its line. Only the first ten
// levels have a line. The flying forms stay locked through the first world.
LevelTable makeGameTable() {
    return LevelTable(
        5, {
               {5, 200, "Welcome to Mission 1, Destroy 5 Cars to finish your mission.", false},
               {10, 250,
                "Welcome to Mission 2, Destroy 10 Cars to finish your mission. Tip: Tranform Robot "
                "to Car.",
                false},
               {15, 300,
                "Welcome to Mission 3, Destroy 15 Cars to finish your mission. Tip: Tranform Robot "
                "to Car or Rhino.",
                false},
               {20, 300, "Welcome to Mission 4, Destroy 20 Cars to finish your mission.", false},
               {25, 300, "Welcome to Mission 5, Destroy 25 Cars to finish your mission.", false},

               {25, 300, "Welcome to Mission 6, Destroy 25 Cars to finish your mission.", true},
               {20, 300, "Welcome to Mission 7, Destroy 20 Cars to finish your mission.", true},
               {15, 300, "Welcome to Mission 8, Destroy 15 Cars to finish your mission.", true},
               {10, 300, "Welcome to Mission 9, Destroy 10 Cars to finish your mission.", true},
               {9, 300, "Welcome to Mission 10, Destroy 5 Cars to finish your mission.", true},

               // Index 12 (and 19 below) has 20 seconds, not 200: a sprint.
               {8, 200, "", true},
               {7, 200, "", true},
               {6, 20, "", true},
               {5, 300, "", true},
               {12, 300, "", true},

               {13, 300, "", true},
               {14, 300, "", true},
               {15, 200, "", true},
               {8, 200, "", true},
               {7, 20, "", true},
           });
}

// Holds the table a world plays when it is not the game's own.
struct LevelTableChoice : sb::WorldSystem {
    explicit LevelTableChoice(LevelTable t) : table(std::move(t)) {}
    LevelTable table;
};

}  // namespace

LevelTable::LevelTable(int32_t levelsPerWorld, std::vector<LevelRow> rows)
    : levelsPerWorld_(levelsPerWorld), rows_(std::move(rows)) {
    // Comes before the remainder below, which would otherwise divide by zero. The checks read the
    // members because the parameter has already been moved from.
    if (levelsPerWorld_ < 1) throw std::invalid_argument("a world needs at least one level");
    if (rows_.empty()) throw std::invalid_argument("a level table needs at least one level");
    // 20 rows in worlds of 5 leave 0 and pass; 21 would leave a world with a single level.
    if (rows_.size() % static_cast<size_t>(levelsPerWorld_) != 0)
        throw std::invalid_argument("every world needs the same number of levels");
}

const LevelRow* LevelTable::row(int32_t level) const {
    return hasLevel(level) ? &rows_[static_cast<size_t>(level)] : nullptr;
}

int32_t LevelTable::worldOf(int32_t level) const {
    // With 5 per world, level 7 gives 7 / 5 + 1 = 2. The range check matters for negatives too: -1
    // / 5 truncates to 0, which would pass for world 1.
    return hasLevel(level) ? level / levelsPerWorld_ + 1 : 0;
}

int32_t LevelTable::placeInWorld(int32_t level) const {
    // Level 7 gives 7 % 5 + 1 = 3, the third place of world 2.
    return hasLevel(level) ? level % levelsPerWorld_ + 1 : 0;
}

int32_t LevelTable::firstLevelOf(int32_t world) const {
    // World 2 starts at (2 - 1) * 5 = 5. Failure is -1 here, not 0, because 0 is a real level.
    return hasWorld(world) ? (world - 1) * levelsPerWorld_ : -1;
}

int32_t LevelTable::nextLevel(int32_t level) const {
    // Of 20 levels, 7 leads to 8, while 19 and 25 both lead to 0.
    return hasLevel(level) && level < lastLevel() ? level + 1 : 0;
}

const LevelTable& LevelTable::game() {
    // Built on the first call and kept until the process ends, so callers may hold the reference.
    static const LevelTable table = makeGameTable();
    return table;
}

const LevelTable& LevelTable::of(const sb::World& world) {
    const LevelTableChoice* choice = world.system<LevelTableChoice>();
    return choice ? choice->table : game();
}

void LevelTable::use(sb::World& world, LevelTable table) {
    if (LevelTableChoice* choice = world.system<LevelTableChoice>()) {
        // Assigning in place keeps references from of() valid, and they now read the new levels;
        // row pointers taken from the old table do not survive.
        choice->table = std::move(table);
        return;
    }
    world.addSystem<LevelTableChoice>(std::move(table));
}
