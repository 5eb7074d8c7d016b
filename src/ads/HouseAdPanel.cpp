/*
 * Unloads the house ad's scene by the name the ad manager loaded it under, then requests the
 * banner again, because showing the house ad had hidden it.
 */
#include "ads/HouseAdPanel.h"

#include "ads/Adscaller.h"
#include "ads/MainAdsManagerController.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

SB_REFLECT(HouseAdPanel, sb::Behaviour) {
    r.op("Close", &HouseAdPanel::Close)
        .describe("Closes the house full-screen ad and puts the banner back");
}

void HouseAdPanel::Close() {
    sb::SceneManager::of(world()).unloadScene(MainAdsManagerController::kHouseAdScene);
    if (Adscaller* a = Adscaller::instance.get()) a->show_smartbanner();
}
