/*
 * Forwards the dialog panels' calls to the switches, the owner's pause counter and the ad manager.
 * The counter is the one Adscaller::on_pause_AD uses, so both share a single rotation.
 */
#include "ads/AdscallerPlacements.h"

#include "ads/AdIDs.h"
#include "ads/Adscaller.h"
#include "ads/MainAdsManagerController.h"

bool AdscallerPlacements::checkFull_Pause() const {
    return AdIDs::checkFull_Pause;
}

bool AdscallerPlacements::checkFull_SuccessFail() const {
    return AdIDs::checkFull_SuccessFail;
}

int AdscallerPlacements::pausecount() const {
    return owner_.pausecount;
}

void AdscallerPlacements::setPausecount(int count) {
    owner_.pausecount = count;
}

void AdscallerPlacements::show_AD_Inster_NOW(int kind) {
    if (MainAdsManagerController* m = MainAdsManagerController::instance.get())
        m->show_AD_Inster_NOW(kind);
}
