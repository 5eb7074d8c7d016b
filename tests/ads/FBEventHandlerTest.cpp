// The "fb" network's handler: interstitial preload with its three placement IDs, the reload
// after a closing, rewarded videos loaded on first request, and what it logs.
#include <gtest/gtest.h>

#include "AdRig.h"
#include "ads/AdIDs.h"
#include "ads/ReaderXMLController.h"
#include "platform/packages/ads/InterstitialAd.h"

namespace {

// Both setups answer after 0.2 s, which is two rig frames of 0.1 s; the frame counts below follow
// from that.
const sb::AdPlacementSetup kFails{false, 0.2f, "No fill", 0, sb::RewardReport::None};
const sb::AdPlacementSetup kFills{true, 0.2f, "", 2.0f, sb::RewardReport::Both};

// One full cycle of the preload: a failed load moves on to the next ID, a fill ends the search,
// and closing the shown ad starts again from the first ID.
TEST(FBInterstitial, FailsOnTwoIdsLoadsOnTheThirdIsShownAndReloadsFromTheFirst) {
    AdRig rig(order(1, 0, "fb"));
    rig.sim.configure("fb-i1", kFails);
    rig.sim.configure("fb-i2", kFails);
    rig.sim.configure("fb-i3", kFills);
    rig.start();  // first run: the preload starts on the first ID
    // The loads run one after another, so three answers need 0.6 s; eight frames give 0.8 s.
    rig.tw.frames(8);
    EXPECT_EQ(rig.loads("fb-i1"), 1);
    EXPECT_EQ(rig.loads("fb-i2"), 1);
    EXPECT_EQ(rig.loads("fb-i3"), 1);
    EXPECT_EQ(rig.tw.log().count("Interstitial ad fb failed to load with error: No fill"), 2);
    EXPECT_TRUE(rig.tw.logged("Interstitial ad fb loaded."));
    EXPECT_TRUE(rig.fb->is_Available_Interest);
    // Both flags are down after the fill, and the next preload starts at fb-i1. After three
    // failures they stay up, as the next test shows.
    EXPECT_FALSE(rig.fb->firstIDcheck);
    EXPECT_FALSE(rig.fb->secondIDcheck);

    rig.caller->on_fail_sucess_commercial_AD();
    EXPECT_EQ(rig.manager->lastShownBy, "fb");
    ASSERT_NE(rig.overlay(), nullptr);
    EXPECT_EQ(rig.overlay()->placementId, "fb-i3");
    EXPECT_FALSE(rig.fb->is_Available_Interest);
    rig.tw.frame();
    EXPECT_TRUE(rig.tw.logged("Interstitial ad fb logged impression."));
    rig.overlay()->Click();
    EXPECT_TRUE(rig.tw.logged("Interstitial ad fb clicked."));

    rig.closeOverlay();
    EXPECT_TRUE(rig.tw.logged("Interstitial ad did close."));
    EXPECT_EQ(rig.loads("fb-i1"), 2) << "the preload after the closing starts at the first ID";
    EXPECT_EQ(rig.fb->interstitialId(), "fb-i1");
}

TEST(FBInterstitial, ThreeFailuresRestUntilAskedAndTheNextLoadUsesTheThirdId) {
    AdRig rig(order(0, 0, "fb"));
    for (const char* id : {"fb-i1", "fb-i2", "fb-i3"})
        rig.sim.configure(id, kFails);
    rig.start();
    // Two seconds is far more than the 0.6 s the three failures take, so a total of 3 shows that
    // the handler does not retry by itself.
    rig.tw.frames(20);
    EXPECT_EQ(rig.loads("fb-i1") + rig.loads("fb-i2") + rig.loads("fb-i3"), 3);
    EXPECT_TRUE(rig.fb->firstIDcheck);
    EXPECT_TRUE(rig.fb->secondIDcheck);

    rig.sim.configure("fb-i3", kFills);
    rig.caller->on_levelselection();
    EXPECT_EQ(rig.overlay(), nullptr) << "a request never waits for a load";
    // One load comes from the failed preload and one from this request, which goes to the third ID
    // while both flags are up.
    EXPECT_EQ(rig.loads("fb-i3"), 2);
    rig.tw.frames(3);
    EXPECT_TRUE(rig.fb->is_Available_Interest);
    rig.caller->on_levelselection();
    ASSERT_NE(rig.overlay(), nullptr);
    EXPECT_EQ(rig.overlay()->placementId, "fb-i3");
}

TEST(FBInterstitial, APreloadOnlyOnAndroidAndAnUnusableIdIsLoggedNotThrown) {
    {
        AdRig rig("", "", sb::Platform::Desktop);
        rig.start();
        rig.tw.frames(5);
        EXPECT_EQ(rig.loads("fb-i1"), 0);
        EXPECT_FALSE(rig.fb->is_Available_Interest);
    }
    {
        AdRig rig(order(0, 0, "fb"));
        // Must sit between the constructor, which sets the ID from the document, and start(),
        // which triggers the preload that needs it.
        AdIDs::FB_InterId.clear();  // the configuration left it out
        rig.start();
        EXPECT_TRUE(rig.tw.logged("ex-an ad needs a placement ID"));
        rig.caller->on_levelselection();  // asked again: the same, quietly
        // Once from the preload in start() and once from the request.
        EXPECT_EQ(rig.tw.log().count("ex-an ad needs a placement ID"), 2);
        EXPECT_EQ(rig.fb->interstitialId(), "");
    }
}

TEST(FBInterstitial, DestroyingTheHandlerDisposesItsAds) {
    AdRig rig("");
    rig.start();
    // The default placement fills after 0.5 s, so 0.6 s leaves the handler with a loaded ad to
    // dispose of.
    rig.tw.frames(6);
    ASSERT_TRUE(rig.fb->is_Available_Interest);
    rig.tw->destroy(*rig.layer);
    rig.tw.frame();
    EXPECT_TRUE(rig.tw.logged("InterstitialAdTest was destroyed!"));
    EXPECT_EQ(FBEventHandler::instance.get(), nullptr);
    EXPECT_EQ(MainAdsManagerController::instance.get(), nullptr);
}

}  // namespace
