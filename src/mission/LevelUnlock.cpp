#include "mission/LevelUnlock.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/Prefs.h"
#include "state/PrefsKeys.h"

namespace {

constexpr std::string_view kLevelOpen = PrefsKeys::LevelOpen;
constexpr int kLevels = 20;
constexpr int kLevelsPerWorld = 5;

void logLevelOpen(const char* what) {
    sb::log(what + std::to_string(sb::Prefs::GetInt(kLevelOpen)));
}

// The least number of open worlds after winning the last level of `world` (1..4); there is
// no fifth world, so the last one keeps 4.
int worldsOpenAfter(int world) {
    return world < 4 ? world + 1 : 4;
}

}  // namespace

void unlockWonLevel(int i) {
    logLevelOpen("levelopen");
    logLevelOpen("levelopen");
    if (i >= 0 && i < kLevels) {
        const int world = i / kLevelsPerWorld + 1;
        const int k = i % kLevelsPerWorld + 1;  // place in the world, 1..5
        const std::string worldKey = PrefsKeys::tank(world);
        // A world whose level screen was never opened (the player came in by "next") has no
        // key yet; it counts as the one open level that screen would have stored, so winning
        // on into a new world opens its levels as it goes.
        const int open = std::max(sb::Prefs::GetInt(worldKey), 1);
        if ((i >= 5 && i <= 8) || (i >= 15 && i <= 18))
            sb::log("inCurrLevelIndex" + std::to_string(i));
        if (k < kLevelsPerWorld) {
            // Only the highest open level of its world opens the next one.
            if (open == k) sb::Prefs::SetInt(worldKey, k + 1);
        } else {
            if (open >= 4) sb::Prefs::SetInt(worldKey, 6);
            if (i == 4 || i == 14) logLevelOpen("levelopenbefore");
            const int wanted = worldsOpenAfter(world);
            if (sb::Prefs::GetInt(kLevelOpen) <= wanted) sb::Prefs::SetInt(kLevelOpen, wanted);
        }
    }
    logLevelOpen("levelopenafter");
    logLevelOpen("levelopenafter");
}
