/*
 * Calls Adscaller's on_exit_AD when the panel is enabled with the flag set, and does nothing
 * without an Adscaller instance.
 */
#include "ads/onenableexit.h"

#include "ads/Adscaller.h"
#include "platform/core/Reflection.h"

SB_REFLECT(onenableexit, sb::Behaviour) {
    r.field("isInterstitial", &onenableexit::isInterstitial)
        .describe("Showing the panel requests the exit prompt's interstitial");
}

void onenableexit::onEnable() {
    if (!isInterstitial) return;
    if (Adscaller* a = Adscaller::instance.get()) a->on_exit_AD();
}
