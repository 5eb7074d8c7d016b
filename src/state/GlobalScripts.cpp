#include "state/GlobalScripts.h"

#include "platform/core/Reflection.h"

// Reachable by automation as GlobalScripts::CurrLevelIndex; not a component, so no scene can
// hold one.
SB_REFLECT(GlobalScripts, GlobalScripts) {
    r.staticField("CurrLevelIndex", &GlobalScripts::CurrLevelIndex)
        .describe(
            "The level being played, 0-19 (its world is CurrLevelIndex / 5 + 1); set by the level "
            "selection and --level");
    r.staticField("CurrMissionIndex", &GlobalScripts::CurrMissionIndex)
        .describe("The chosen world, 0-3; set by the world selection");
}
