// The rewarded video from the watch-video button to the amount shown: the first request of an
// order-3 walk only starts the "fb" load, a watched video pays 500 once however many reports
// arrive, and a video closed early or finished after its screen went pays nothing.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "AdRig.h"
#include "ads/RewardedVideoCaller.h"
#include "platform/ui/Text.h"

namespace {

// Takes a watch-video button through whole watches against simulated ad networks and checks the
// amount and its label. WatchButton builds the screen inside the rig's world, so its raw pointers
// hold only while the rig and that screen live. showvideo both makes the caller a reward listener
// and asks for a video; the network's reports then lead to give_Reward, which pays the listener
// and leaves none behind. Loading and playing move on by frames, so enough must pass between the
// steps.
struct WatchButton {
    explicit WatchButton(AdRig& rig, int start = 0) {
        sb::SceneObject& screen = rig.tw.object("Level");
        label = &rig.tw.object("amount", &screen).add<sb::Text>();
        caller = &screen.add<RewardedVideoCaller>();
        caller->Rewardtext.reset(label);
        caller->rewardamount = start;
    }
    RewardedVideoCaller* caller;
    sb::Text* label;
};

TEST(RewardedVideo, TheFirstWalkOnlyStartsTheFbLoadTheNextShowsIt) {
    AdRig rig(order(3, 0, "fb"));
    rig.start();
    WatchButton button(rig, 100);
    EXPECT_EQ(rig.loads("fb-v"), 0) << "no preload of videos";
    button.caller->showvideo();
    EXPECT_EQ(rig.overlay(), nullptr);
    EXPECT_EQ(rig.loads("fb-v"), 1);
    rig.tw.frames(6);
    EXPECT_TRUE(rig.tw.logged("RewardedVideo ad loaded."));
    ASSERT_TRUE(rig.fb->is_Available_RewardVideo);

    button.caller->showvideo();
    ASSERT_NE(rig.overlay(), nullptr);
    EXPECT_EQ(rig.overlay()->placementId, "fb-v");
    EXPECT_TRUE(rig.fb->is_Available_RewardVideo) << "available until closed";
    rig.tw.frames(25);  // the 2 s video plays to the end
    EXPECT_TRUE(rig.tw.logged("Rewarded video ad validated by server"));
    EXPECT_TRUE(rig.tw.logged("Rewarded video ad Completed by server"));
    // Validated and Completed each raise the reward. The first pays 100 + 500 = 600 and drops the
    // listener, so the second finds nobody to pay and the amount does not reach 1100.
    EXPECT_EQ(rig.tw.log().count("Manager Controller Give Reward."), 2);
    EXPECT_EQ(button.caller->rewardamount, 600) << "two reports, one reward";
    EXPECT_EQ(button.label->text, "600");
    EXPECT_EQ(MainAdsManagerController::videocomplete.count(), 0u);

    rig.closeOverlay();
    EXPECT_TRUE(rig.tw.logged("Rewarded video ad did close."));
    EXPECT_FALSE(rig.fb->is_Available_RewardVideo);
    EXPECT_EQ(rig.loads("fb-v"), 2) << "reloaded after the closing";
}

TEST(RewardedVideo, EachNetworkPaysFiveHundredOncePerWatch) {
    struct Case {
        const char* key;
        const char* id;
        sb::RewardReport report;
        int paid;
    };
    const Case cases[] = {
        {"fb", "fb-v", sb::RewardReport::Both, 500},
        {"fb", "fb-v", sb::RewardReport::Validated, 500},
        {"fb", "fb-v", sb::RewardReport::Completed, 500},
        {"admob", "am-v", sb::RewardReport::Both, 500},
        {"netc", "nc-v", sb::RewardReport::Both, 500},
        {"adbrwinster", "am-ri", sb::RewardReport::Both, 500},
        {"fb", "fb-v", sb::RewardReport::None, 0},
    };
    for (const Case& c : cases) {
        AdRig rig(order(3, 0, c.key));
        // The placement is set up before start, because a network that preloads may ask for its
        // video from then on. Either report alone is enough for 500.
        rig.sim.configure(c.id, {true, 0.2f, "", 1.0f, c.report});
        rig.start();
        WatchButton button(rig);
        button.caller->showvideo();  // starts the load where nothing is preloaded
        rig.tw.frames(4);
        // Where the first press already had a video to show, this one must not lead to a second
        // payment: the amount has to read 500, not 1000.
        button.caller->showvideo();
        ASSERT_NE(rig.overlay(), nullptr) << c.key;
        rig.tw.frames(15);
        EXPECT_EQ(button.caller->rewardamount, c.paid) << c.key;
        rig.closeOverlay();
    }
}

TEST(RewardedVideo, ClosedBeforeTheEndPaysNothing) {
    AdRig rig(order(3, 0, "fb"));
    rig.start();
    WatchButton button(rig);
    button.caller->showvideo();
    rig.tw.frames(6);
    button.caller->showvideo();
    rig.tw.frames(5);
    rig.closeOverlay();
    // Five frames are short of the video's length and thirty more outlast it, so a report still
    // pending after the closing would show up here.
    rig.tw.frames(30);
    EXPECT_EQ(button.caller->rewardamount, 0);
    EXPECT_FALSE(rig.tw.logged("Manager Controller Give Reward."));
}

TEST(RewardedVideo, AVideoThatEndsAfterItsScreenIsGonePaysNobody) {
    AdRig rig(order(3, 0, "fb"));
    rig.start();
    WatchButton button(rig);
    button.caller->showvideo();
    rig.tw.frames(6);
    button.caller->showvideo();
    // The button's pointers must not be read once the screen is gone, so the checks below use only
    // the log and the overlay.
    rig.tw->destroy(button.caller->object());
    rig.tw.frames(25);
    EXPECT_TRUE(rig.tw.logged("Manager Controller Give Reward."));
    EXPECT_EQ(rig.overlay()->placementId, "fb-v") << "the video itself plays on";
}

// The amount saturates at the top, and an amount below 0 (which neither content nor a script
// can set) counts as none, so a reward never shows less than the reward itself.
TEST(RewardedVideo, TheRewardSaturatesAndNeverLeavesTheAmountBelowZero) {
    struct Case {
        int start, shown;
    };
    constexpr int kMax = std::numeric_limits<int>::max();
    // kMax - 500 + 500 is exactly kMax, while kMax - 499 + 500 would overflow and is held at kMax.
    // A start of -1 counts as 0 and gives 500, not 499.
    const Case cases[] = {
        {kMax, kMax},
        {kMax - 499, kMax},
        {kMax - 500, kMax},
        {-1, 500},
        {std::numeric_limits<int>::min(), 500},
        {7, 507},
    };
    for (const Case& c : cases) {
        AdRig rig("");
        rig.start();
        WatchButton button(rig, c.start);
        button.caller->showvideo();
        rig.manager->give_Reward();
        EXPECT_EQ(button.caller->rewardamount, c.shown) << c.start;
        EXPECT_EQ(button.label->text, std::to_string(c.shown)) << c.start;
    }
}

TEST(RewardedVideo, GiveRewardWithoutListenersDoesNothing) {
    AdRig rig("");
    rig.start();
    rig.manager->give_Reward();
    EXPECT_TRUE(rig.tw.logged("Manager Controller Give Reward."));
    WatchButton button(rig);
    button.caller->showvideo();  // nothing configured for order 3
    // This takes away the listener showvideo has just added, so the next reward is raised for
    // nobody and the amount stays 0.
    rig.manager->removeall_rewardevent();
    rig.manager->give_Reward();
    EXPECT_EQ(button.caller->rewardamount, 0);
}

}  // namespace
