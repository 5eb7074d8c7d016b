#include "mission/InterstitialPlacements.h"

#include "platform/core/Reflection.h"

// No fields for content or scripts: registered for its class-wide state only.
SB_REFLECT(InterstitialPlacements, InterstitialPlacements) {
    r.classWide("installed_", &InterstitialPlacements::installed_);
}
