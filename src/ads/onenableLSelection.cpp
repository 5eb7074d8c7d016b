/*
 * Passes a panel's enabling on to Adscaller's on_levelselection when the flag is set; without an
 * Adscaller instance it does nothing.
 */
#include "ads/onenableLSelection.h"

#include "ads/Adscaller.h"
#include "platform/core/Reflection.h"

SB_REFLECT(onenableLSelection, sb::Behaviour) {
    r.field("isInterstitial", &onenableLSelection::isInterstitial)
        .describe("Showing the panel requests the level-selection and main-menu interstitial");
}

void onenableLSelection::onEnable() {
    if (!isInterstitial) return;
    if (Adscaller* a = Adscaller::instance.get()) a->on_levelselection();
}
