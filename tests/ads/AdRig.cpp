/*
 * Gives the ad tests their world: an XML configuration, a simulated ad network and one object that
 * carries the ad components. A rig is used in two steps. Its constructor resets the run state and
 * reads the configuration, and start() then adds the components, so a test can change the
 * simulator or the parsed IDs in between.
 */
#include "AdRig.h"

#include <gtest/gtest.h>

#include "ads/ReaderXMLController.h"
#include "platform/input/Input.h"
#include "platform/store/Prefs.h"

std::string order(int adOrder, int position, const std::string& key) {
    return "<AdOrderData AdOrder=\"" + std::to_string(adOrder) + "\" AdNumber=\"" +
           std::to_string(position) + "\" AdOrderName=\"" + key + "\"/>";
}

AdRunState::AdRunState(sb::Platform platform) {
    sb::Prefs::install(nullptr);
    sb::Input::setPlatform(platform);
}

AdRunState::~AdRunState() {
    sb::Prefs::install(nullptr);
    sb::Input::setPlatform(sb::Platform::Desktop);
}

// Members are built in their declared order, so `run` sets the platform before `tw` makes the
// world that `sim` belongs to.
AdRig::AdRig(std::string orders, std::string rootAttributes, sb::Platform platform)
    : run(platform), sim(sb::AdSimulator::of(tw.world())) {
    sim.setDefault({true, 0.5f, "No fill", 2.0f, sb::RewardReport::Both});
    const std::string doc =
        "<AdsConfig " + rootAttributes + ">" + kIds + "<Orders>" + orders + "</Orders></AdsConfig>";
    EXPECT_TRUE(ReaderXMLController::ReadDocument(doc));
}

void AdRig::start() {
    layer = &tw.object("AdLayer");
    manager = &layer->add<MainAdsManagerController>();
    caller = &layer->add<Adscaller>();
    fb = &layer->add<FBEventHandler>();
    netc = &layer->add<NetcEventHandler>();
    banner = &layer->add<SmartBannerHandler>();
    tw.frame();
}

sb::AdOverlay* AdRig::overlay() {
    auto all = sim.overlays();
    return all.empty() ? nullptr : all.back();
}

void AdRig::closeOverlay() {
    if (sb::AdOverlay* o = overlay()) o->Close();
    tw.frame();
}
