#include "state/GlobalScripts.h"

#include "platform/core/Reflection.h"

// Reachable by automation as GlobalScripts::CurrLevelIndex; not a component, so no scene can
// hold one.
SB_REFLECT(GlobalScripts, GlobalScripts) {
    r.staticField("CurrLevelIndex", &GlobalScripts::CurrLevelIndex);
    r.staticField("CurrMissionIndex", &GlobalScripts::CurrMissionIndex);
}
