/*
 * Uses a static flag to skip the first enabling in a run; each later one releases unused assets
 * before asking Adscaller for the interstitial.
 */
#include "ads/MainMenuadloader.h"

#include "ads/Adscaller.h"
#include "platform/core/Assets.h"
#include "platform/core/Reflection.h"

SB_REFLECT(MainMenuadloader, sb::Behaviour) {
    r.staticField("onetime", &MainMenuadloader::onetime)
        .describe("The main menu has not been shown yet in this run");
}

void MainMenuadloader::onEnable() {
    if (onetime) {
        onetime = false;
        return;
    }
    sb::Assets::releaseUnused();
    if (Adscaller* a = Adscaller::instance.get()) a->on_levelselection();
}
