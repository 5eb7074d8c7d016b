/*
 * Restores normal time and requests the banner each time the screen is enabled, or has the ad
 * layer created if there is none.
 */
#include "ads/LevelSelectionAdStarter.h"

#include "ads/Adscaller.h"
#include "ads/ReaderXMLController.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

SB_REFLECT(LevelSelectionAdStarter, sb::Behaviour) {
    r.staticField("askedReader", &LevelSelectionAdStarter::askedReader)
        .describe("The configuration reader was made from the level selection in this run");
}

void LevelSelectionAdStarter::onEnable() {
    world().setTimeScale(1.0f);
    if (Adscaller* a = Adscaller::instance.get()) {
        a->show_smartbanner();
        return;
    }
    if (askedReader) return;
    if (ReaderXMLController* r = ReaderXMLController::instance.get()) {
        // Set only once a reader is found; without one, the next enabling tries again.
        askedReader = true;
        r->CreateAdscaller();
    }
}
