#pragma once

// The ad layer built in code on a simulated Android (or a desktop): the ad manager, Adscaller,
// the "fb" and "netc" handlers and the banner handler on one kept object, configured from an
// XML document, with the network simulator answering each placement ID as a test sets it.

#include <string>

#include "ads/Adscaller.h"
#include "ads/FBEventHandler.h"
#include "ads/MainAdsManagerController.h"
#include "ads/NetcEventHandler.h"
#include "ads/SmartBannerHandler.h"
#include "platform/input/Platform.h"
#include "platform/packages/ads/AdOverlay.h"
#include "platform/packages/ads/AdSimulator.h"
#include "support/TestWorld.h"

// Every placement ID the rig's configuration sets.
inline constexpr const char* kIds =
    R"(<Ids FB_InterId="fb-i1" FB_2InterId="fb-i2" FB_3InterId="fb-i3" FB_VideoId="fb-v"
           FB_BannerId="fb-b" Admob_InterId="am-i" Admob_VideoId="am-v"
           Admob_RewardedInterId="am-ri" Admob_BannerId="am-b" Netc_InterId="nc-i"
           Netc_VideoId="nc-v" Netc_BannerId="nc-b"/>)";

// An order list: "<AdOrderData .../>" records for the given (order, position, key) triples.
std::string order(int adOrder, int position, const std::string& key);

// A fresh run of the ad layer on `platform`: class-wide state at its start values, an empty
// store; put back on the desktop when it goes.
struct AdRunState {
    explicit AdRunState(sb::Platform platform);
    ~AdRunState();
    sb::test::FreshClassState fresh;
};

struct AdRig {
    // `orders` goes inside <Orders>; `rootAttributes` onto <AdsConfig>. The simulator's default
    // placement answers "filled" after 0.5 s unless a test configures it (before `start()`).
    explicit AdRig(std::string orders, std::string rootAttributes = "",
                   sb::Platform platform = sb::Platform::Android);

    // Builds the ad layer and runs its first frame.
    void start();
    sb::AdOverlay* overlay();  // the newest on screen
    // Closes what is on screen (newest first), then lets the close reach its handler.
    void closeOverlay();
    int loads(const std::string& id) { return sim.loadsStarted(id); }

    AdRunState run;
    sb::test::TestWorld tw{0.1f};
    sb::AdSimulator& sim;
    sb::SceneObject* layer = nullptr;
    MainAdsManagerController* manager = nullptr;
    Adscaller* caller = nullptr;
    FBEventHandler* fb = nullptr;
    NetcEventHandler* netc = nullptr;
    SmartBannerHandler* banner = nullptr;
};
