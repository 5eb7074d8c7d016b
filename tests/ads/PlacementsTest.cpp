// Placement triggers and the ad manager's walk through the configured networks: the pause
// rotation, the switches, positions that stop the walk, the house ad, and the desktop, where
// nothing is requested.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AdRig.h"
#include "ads/AdIDs.h"
#include "ads/onenableLSelection.h"
#include "ads/onenableexit.h"
#include "mission/onenablefailsuccess.h"
#include "platform/packages/ads/BannerAd.h"

namespace {

// Every order lists "admob" first, so each request is seen as a load of its interstitial.
const std::string kAllAdmob = order(0, 0, "admob") + order(1, 0, "admob") + order(2, 0, "admob");

// The pause counter picks the order and wraps after 2, so two full rounds leave it at 0 again.
TEST(Placements, SixPausePanelsRequestOrdersZeroOneTwoInTurn) {
    AdRig rig(kAllAdmob);
    rig.start();
    std::vector<int> orders;
    for (int i = 0; i < 6; ++i) {
        sb::SceneObject& panel = rig.tw.object("paused" + std::to_string(i));
        // The component reacts to being enabled, so it is added and set up while the panel is
        // inactive; otherwise it could fire before its flag has the intended value.
        panel.setActive(false);
        // The flag selects the kind of panel: false takes the pause rotation, true is the success
        // or failure dialog, which asks for order 1.
        panel.add<onenablefailsuccess>().isInterstitial = false;
        panel.setActive(true);  // the pause dialog is shown
        orders.push_back(rig.manager->lastAdOrder);
        rig.tw.frame();
    }
    EXPECT_EQ(orders, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(rig.caller->pausecount, 0);
}

// Runs each trigger with its switch off and on. The switches suppress: with the switch on, the
// trigger must request nothing.
TEST(Placements, EachTriggerRequestsItsOrderAndItsSwitchTurnsItOff) {
    struct Case {
        const char* what;
        const char* switchAttribute;
        int order;
        std::function<void(AdRig&)> trigger;
    };
    // Runs `init` on the inactive panel and enables it afterwards, so the trigger sees its final
    // flags.
    auto panel = [](AdRig& rig, auto init) {
        sb::SceneObject& p = rig.tw.object("panel");
        p.setActive(false);
        init(p);
        p.setActive(true);
    };
    const std::vector<Case> cases = {
        // The pause rotation stands at 1 (below), so the pause panel asks for order 1.
        {"pause panel", "CheckFull_Pause", 1,
         [&](AdRig& r) { panel(r, [](sb::SceneObject& p) { p.add<onenablefailsuccess>(); }); }},
        {"success or failure dialog", "CheckFull_SFail", 1,
         [&](AdRig& r) {
             panel(r,
                   [](sb::SceneObject& p) { p.add<onenablefailsuccess>().isInterstitial = true; });
         }},
        {"level selection", "CheckFull_LevelMain", 0,
         [&](AdRig& r) {
             panel(r,
                   [](sb::SceneObject& p) { p.add<onenableLSelection>().isInterstitial = true; });
         }},
        {"exit prompt", "CheckFull_Exit", 2,
         [&](AdRig& r) {
             panel(r, [](sb::SceneObject& p) { p.add<onenableexit>().isInterstitial = true; });
         }},
    };
    for (const Case& c : cases) {
        // "True" and "t" both contain a t and count as on, while "False" has none and leaves the
        // request allowed.
        for (const char* value : {"False", "True", "t"}) {
            // Each combination gets its own rig, so the load counts start at 0 and the last order
            // at -1.
            AdRig rig(kAllAdmob, std::string(c.switchAttribute) + "=\"" + value + "\"");
            rig.start();
            rig.caller->pausecount = 1;
            c.trigger(rig);
            const bool off = std::string(value) != "False";
            EXPECT_EQ(rig.manager->lastAdOrder, off ? -1 : c.order) << c.what << " " << value;
            // Admob holds no ad at this point, so a request that gets through shows up as exactly
            // one started load.
            EXPECT_EQ(rig.loads("am-i"), off ? 0 : 1) << c.what << " " << value;
            if (std::string(c.what) == "pause panel") {
                EXPECT_EQ(rig.caller->pausecount, off ? 1 : 2) << "left where it was when off";
            }
        }
    }
}

// Both flags default to false here, unlike the pause panel, which makes its request without a
// flag.
TEST(Placements, PanelsWithoutTheInterstitialFlagAskForNothing) {
    AdRig rig(kAllAdmob);
    rig.start();
    sb::SceneObject& p = rig.tw.object("panel");
    p.setActive(false);
    p.add<onenableLSelection>();
    p.add<onenableexit>();
    p.setActive(true);
    EXPECT_EQ(rig.manager->lastAdOrder, -1);
}

TEST(Placements, APauseCounterOutsideTheRotationRequestsNothing) {
    AdRig rig(kAllAdmob);
    rig.start();
    // 7 matches no step of the rotation. The counter is neither wrapped nor reset, so it stays at
    // 7 after the request.
    rig.caller->pausecount = 7;
    rig.caller->on_pause_AD();
    EXPECT_EQ(rig.manager->lastAdOrder, -1);
    EXPECT_EQ(rig.caller->pausecount, 7);
}

// Three outcomes in one walk: "applovin" has no handler and is passed over, admob has no ad ready
// and starts a load, and netc has one and ends the walk.
TEST(Placements, TheWalkAsksEachNetworkInTurnAndShowsTheFirstThatHasOne) {
    AdRig rig(order(1, 0, "applovin") + order(1, 1, "admob") + order(1, 2, "netc"));
    rig.sim.configure("am-i", {false, 0.5f, "No fill", 0, sb::RewardReport::None});
    rig.start();
    // The default placement fills after 0.5 s, so 0.6 s is enough for the netc preload to be ready
    // before the walk begins.
    rig.tw.frames(6);  // netc preloads on its first run
    ASSERT_TRUE(rig.netc->interstitialAvailable());
    rig.caller->on_fail_sucess_commercial_AD();
    EXPECT_EQ(rig.manager->lastShownBy, "netc");
    EXPECT_EQ(rig.loads("am-i"), 1) << "admob had nothing: asked to load for next time";
    ASSERT_NE(rig.overlay(), nullptr);
    EXPECT_EQ(rig.overlay()->placementId, "nc-i");
    rig.closeOverlay();
    // The first load was the preload in start(), the second follows the closing.
    EXPECT_EQ(rig.loads("nc-i"), 2) << "the next one is preloaded after the closing";
}

// The walk counts positions up from 0 and ends at the first gap. The record at position 2 would
// load am-ri, so a count of 0 there proves that it was not reached.
TEST(Placements, AnOrderWithPositionsZeroAndTwoIsWalkedOnlyAtZero) {
    AdRig rig(order(0, 0, "admob") + order(0, 2, "adbrwinster"));
    rig.start();
    rig.caller->on_levelselection();
    EXPECT_EQ(rig.loads("am-i"), 1);
    EXPECT_EQ(rig.loads("am-ri"), 0) << "position 1 is missing, so the walk ends there";
    // Admob only started a load, and a network is recorded here only once it has shown something.
    EXPECT_EQ(rig.manager->lastShownBy, "");
}

TEST(Placements, KeysWithoutAHandlerShowNothing) {
    AdRig rig(order(2, 0, "applovin") + order(2, 1, "irns") + order(2, 2, "someone"));
    rig.start();
    rig.caller->on_exit_AD();
    // The order is recorded when the request is made, even though no network ends up showing an
    // ad.
    EXPECT_EQ(rig.manager->lastAdOrder, 2);
    EXPECT_EQ(rig.manager->lastShownBy, "");
    EXPECT_EQ(rig.overlay(), nullptr);
}

TEST(Placements, OnTheDesktopNothingIsRequested) {
    // Networks are listed and a house ad switch is on, so the platform is the only thing left that
    // can hold the requests back.
    AdRig rig(kAllAdmob + order(3, 0, "fb"), "FullInters_FirstLoad=\"True\"",
              sb::Platform::Desktop);
    rig.start();
    for (int i = 0; i < 3; ++i) {
        sb::SceneObject& p = rig.tw.object("panel");
        p.setActive(false);
        p.add<onenablefailsuccess>();
        p.add<onenableLSelection>().isInterstitial = true;
        p.add<onenableexit>().isInterstitial = true;
        p.setActive(true);
    }
    // These calls bypass the panels, so the check for the platform has to hold in the caller and
    // the manager as well.
    rig.caller->on_fail_sucess_commercial_AD();
    rig.caller->show_smartbanner();
    rig.manager->show_AD_Inster_NOW(0);
    rig.manager->show_AD_Video();
    // Two seconds is well past the simulator's 0.5 s answer, so a late load or overlay would have
    // appeared by now.
    rig.tw.frames(20);
    EXPECT_EQ(rig.manager->lastAdOrder, -1);
    // The pause panels above were refused, and a refused request does not advance the rotation.
    EXPECT_EQ(rig.caller->pausecount, 0);
    for (const char* id : {"am-i", "am-v", "am-ri", "am-b", "fb-i1", "fb-v", "nc-i", "nc-v"})
        EXPECT_EQ(rig.loads(id), 0) << id;
    EXPECT_EQ(rig.overlay(), nullptr);
    EXPECT_FALSE(rig.banner->isBannerOn());
    // A house ad comes as a scene of its own and would raise this count to 3.
    EXPECT_EQ(rig.tw->scenes().size(), 2u) << "no house ad scene either";
}

TEST(Placements, TheBannerGoesUpOnceAndComesDownOnHide) {
    AdRig rig("");
    rig.sim.configure("am-b", {true, 0.3f, "", 0, sb::RewardReport::None});
    rig.start();
    rig.caller->show_smartbanner();
    // No frame runs between the two calls, so the banner already counts as on while its first load
    // is still pending.
    rig.caller->show_smartbanner();
    // 0.4 s, just past the 0.3 s this placement takes to fill.
    rig.tw.frames(4);
    ASSERT_NE(rig.banner->banner("admob"), nullptr);
    EXPECT_TRUE(rig.banner->banner("admob")->isShowing());
    EXPECT_EQ(rig.loads("am-b"), 1) << "a banner already on is not requested again";
    rig.caller->hide_smartbanner();
    EXPECT_FALSE(rig.banner->isBannerOn());
}

}  // namespace
