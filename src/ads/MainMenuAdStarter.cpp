/*
 * Creates the configuration reader when the menu's object is created, then on start shows the
 * banner and, from the second visit on, asks Adscaller for the interstitial. The static onetime
 * carries that state across scene loads.
 */
#include "ads/MainMenuAdStarter.h"

#include "ads/Adscaller.h"
#include "ads/ReaderXMLController.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

SB_REFLECT(MainMenuAdStarter, sb::Behaviour) {
    r.staticField("onetime", &MainMenuAdStarter::onetime)
        .describe("The main menu has not been shown yet in this run");
    r.field("xml_Readerobj", &MainMenuAdStarter::xml_Readerobj)
        .describe("The configuration reader's prefab, made the first time in a run");
}

void MainMenuAdStarter::onCreate() {
    // Once per run: the reader keeps itself across scene loads.
    if (ReaderXMLController::instance || !xml_Readerobj) return;
    sb::instantiate(world(), xml_Readerobj, sb::Vec3(0), sb::Quat(1, 0, 0, 0), nullptr);
}

void MainMenuAdStarter::onStart() {
    world().setTimeScale(1.0f);
    Adscaller* a = Adscaller::instance.get();
    if (onetime) {
        // Cleared even when there is no Adscaller, so a first visit without ads still counts.
        onetime = false;
        if (a) a->show_smartbanner();
        return;
    }
    if (!a) return;
    a->show_smartbanner();
    a->on_levelselection();
}
