/*
 * Asks the installed ad layer for one full-screen ad whenever its panel is enabled. isInterstitial
 * selects the placement, and the pause placement also advances a counter kept in the ad layer, so
 * its rotation carries on across panels.
 */
#include "mission/onenablefailsuccess.h"

#include "mission/InterstitialPlacements.h"
#include "platform/core/Reflection.h"
#include "platform/input/Input.h"

SB_REFLECT(onenablefailsuccess, sb::Behaviour) {
    r.field("isInterstitial", &onenablefailsuccess::isInterstitial)
        .describe(
            "Which ad the panel asks for when shown: false the pause placement, true the "
            "success/failure one");
}

void onenablefailsuccess::onEnable() {
    requestInterstitial();
}

void onenablefailsuccess::requestInterstitial() {
    // Returns before the counter is touched, so other platforms do not advance the rotation.
    if (sb::Input::platform() != sb::Platform::Android) return;
    InterstitialPlacements* ads = InterstitialPlacements::installed();
    if (!ads) return;
    if (isInterstitial) {
        // The check returns true when the placement is off, hence the negation. This placement
        // uses kind 1 and leaves the counter alone.
        if (!ads->checkFull_SuccessFail()) ads->show_AD_Inster_NOW(1);
        return;
    }
    if (ads->checkFull_Pause()) return;
    // The pause placement rotates through the three kinds; a counter someone set outside
    // 0..2 requests nothing.
    switch (ads->pausecount()) {
        case 0:
            ads->show_AD_Inster_NOW(0);
            ads->setPausecount(1);
            break;
        case 1:
            ads->show_AD_Inster_NOW(1);
            ads->setPausecount(2);
            break;
        case 2:
            ads->show_AD_Inster_NOW(2);
            ads->setPausecount(0);
            break;
        default:
            break;
    }
}
