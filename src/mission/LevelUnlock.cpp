#include "mission/LevelUnlock.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/Prefs.h"
#include "state/LevelTable.h"
#include "state/PrefsKeys.h"

namespace {

constexpr std::string_view kLevelOpen = PrefsKeys::LevelOpen;

void logLevelOpen(const char* what) {
    sb::log(what + std::to_string(sb::Prefs::GetInt(kLevelOpen)));
}

// The least number of open worlds after winning the last level of `world`; after the last
// world there is none to open, so it keeps them all open.
int worldsOpenAfter(const LevelTable& levels, int world) {
    return world < levels.worldCount() ? world + 1 : levels.worldCount();
}

}  // namespace

void unlockWonLevel(const LevelTable& levels, int i) {
    logLevelOpen("levelopen");
    logLevelOpen("levelopen");
    if (levels.hasLevel(i)) {
        const int perWorld = levels.levelsPerWorld();
        const int world = levels.worldOf(i);
        const int k = levels.placeInWorld(i);
        const std::string worldKey = PrefsKeys::tank(world);
        // A world whose level screen was never opened (the player came in by "next") has no
        // key yet; it counts as the one open level that screen would have stored, so winning
        // on into a new world opens its levels as it goes.
        const int open = std::max(sb::Prefs::GetInt(worldKey), 1);
        // The diagnostics differ between odd and even worlds, as they always have.
        const bool evenWorld = world % 2 == 0;
        if (evenWorld && k < perWorld) sb::log("inCurrLevelIndex" + std::to_string(i));
        if (k < perWorld) {
            // Only the highest open level of its world opens the next one.
            if (open == k) sb::Prefs::SetInt(worldKey, k + 1);
        } else {
            // The world is marked finished (one more than its levels) when its key had at
            // least all levels but the last open; a key further behind stays as it is.
            if (open >= perWorld - 1) sb::Prefs::SetInt(worldKey, perWorld + 1);
            if (!evenWorld) logLevelOpen("levelopenbefore");
            const int wanted = worldsOpenAfter(levels, world);
            if (sb::Prefs::GetInt(kLevelOpen) <= wanted) sb::Prefs::SetInt(kLevelOpen, wanted);
        }
    }
    logLevelOpen("levelopenafter");
    logLevelOpen("levelopenafter");
}
