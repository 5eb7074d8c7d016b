// How a level ends: the robot's death against a dialog already shown, the countdown's
// time-up, and the full-screen ad requests of the dialog panels (the ad layer faked here).
#include <gtest/gtest.h>

#include <vector>

#include "combat/DamageManagerPlayer.h"
#include "mission/DialogsFixture.h"
#include "mission/InterstitialPlacements.h"
#include "mission/onenablefailsuccess.h"
#include "mission/startmission_QVD1.h"
#include "platform/input/Input.h"
#include "platform/store/Prefs.h"
#include "state/GlobalScripts.h"

namespace {

// Plays out the end of a level on a scene built in code, then checks which ad requests the dialog
// panels make. The first tests call the dialog controller or let the countdown run, and read the
// result from panels, flags and the time scale. The ad tests put a recording fake in place of the
// installed ad layer, pretend to run on Android, and switch a panel on and off. Each fixture runs
// one frame first because the controller's first run resets the time scale and diaCalled, which
// would wipe a dialog shown earlier.
struct EndOfLevel : ::testing::Test, DialogsFixture {
    void SetUp() override {
        sb::Prefs::install(nullptr);
        tw.frame();
    }
    void TearDown() override { sb::Prefs::install(nullptr); }
};

TEST_F(EndOfLevel, TheRobotDyingAfterSuccessOnlyLogsTheFailure) {
    sb::SceneObject& robot = tw.object("robot");
    auto& health = robot.add<DamageManagerPlayer>();
    tw.frame();
    dialogs->Dia_Success();
    tw->setTimeScale(1);  // even if something let time run on
    // Full damage in one hit kills the robot and leads to the failure call. Dia_Success has
    // already set diaCalled, so that call gets no further than its log line.
    health.ApplyDamage(DamageManagerPlayer::kFullHP);
    EXPECT_FALSE(robot.activeSelf());
    EXPECT_TRUE(tw.logged("misionfail"));
    EXPECT_FALSE(failed.activeSelf());
    EXPECT_TRUE(success.activeSelf());
}

TEST_F(EndOfLevel, TimeUpFromTheCountdownHoldsTheGameOnce) {
    // The fixture adds the timer disabled, so the 20 s start at setEnabled: after 19.5 s the
    // dialog is still hidden, and after 20.5 s it is up.
    GlobalScripts::CurrLevelIndex = 12;  // 20 s
    timer->setEnabled(true);
    tw.seconds(19.5);
    EXPECT_FALSE(timesup.activeSelf());
    tw.seconds(1);
    EXPECT_TRUE(timesup.activeSelf());
    EXPECT_TRUE(TimeController_QVD1::isGamePaused);
    EXPECT_TRUE(TimeController_QVD1::isTimeOver);
    EXPECT_EQ(timeScale(), 0);
    EXPECT_TRUE(startmission_QVD1::again);
    // A success arriving now still shows: time-up sets no guard of its own.
    EXPECT_FALSE(dialogs->diaCalled);
    dialogs->Dia_Success();
    EXPECT_TRUE(success.activeSelf());
}

// The ad layer as a panel sees it, recording the requests.
struct FakeAdLayer : InterstitialPlacements {
    bool pauseOff = false, successFailOff = false;
    int counter = 0;
    std::vector<int> requests;
    // Installing in the constructor and uninstalling in the destructor ties the registration to
    // the fixture, so the next test starts with no ad layer.
    FakeAdLayer() { install(this); }
    ~FakeAdLayer() override { uninstall(this); }
    bool checkFull_Pause() const override { return pauseOff; }
    bool checkFull_SuccessFail() const override { return successFailOff; }
    int pausecount() const override { return counter; }
    void setPausecount(int count) override { counter = count; }
    void show_AD_Inster_NOW(int kind) override { requests.push_back(kind); }
};

struct AdPanels : ::testing::Test {
    sb::test::TestWorld tw;
    FakeAdLayer ads;
    // Member initialisers run before SetUp, so this holds the platform from before the switch to
    // Android, ready for TearDown.
    sb::Platform before = sb::Input::platform();
    void SetUp() override { sb::Input::setPlatform(sb::Platform::Android); }
    void TearDown() override { sb::Input::setPlatform(before); }
    // A dialog panel with the placement component, hidden; shown and hidden `times` times.
    void show(bool isInterstitial, int times) {
        sb::SceneObject& panel = tw.object("panel");
        // Hidden before the component is added, so that only the loop's activations count as
        // showings.
        panel.setActive(false);
        panel.add<onenablefailsuccess>().isInterstitial = isInterstitial;
        for (int i = 0; i < times; ++i) {
            panel.setActive(true);
            tw.frame();
            panel.setActive(false);
        }
    }
};

TEST_F(AdPanels, ThePausePlacementRotatesThroughThreeKinds) {
    // The fake only stores the counter; the component moves it on. Six showings take it through 0,
    // 1, 2 twice, and after each kind 2 it returns to 0.
    show(false, 6);
    EXPECT_EQ(ads.requests, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(ads.counter, 0);
}

TEST_F(AdPanels, TheSuccessAndFailurePlacementAsksForKindOne) {
    show(true, 2);
    EXPECT_EQ(ads.requests, (std::vector<int>{1, 1}));
    EXPECT_EQ(ads.counter, 0);  // the pause counter is the pause placement's alone
}

TEST_F(AdPanels, NothingIsRequestedWhenItMustNotBe) {
    struct Case {
        const char* why;
        bool isInterstitial;
        bool pauseOff, successFailOff;
        int counter;
        sb::Platform platform;
    };
    // Each row breaks one condition and leaves the others favourable, so a request would point to
    // that condition. The counter must also keep its value: 3 and -1 are neither used nor brought
    // back into range.
    for (const Case& c : {
             Case{"pause placement switched off", false, true, false, 0, sb::Platform::Android},
             Case{"success placement switched off", true, false, true, 0, sb::Platform::Android},
             Case{"counter set outside 0..2", false, false, false, 3, sb::Platform::Android},
             Case{"negative counter", false, false, false, -1, sb::Platform::Android},
             Case{"not on Android", false, false, false, 0, sb::Platform::Desktop},
             Case{"not on Android", true, false, false, 0, sb::Platform::Desktop},
         }) {
        SCOPED_TRACE(c.why);
        ads.requests.clear();
        ads.pauseOff = c.pauseOff;
        ads.successFailOff = c.successFailOff;
        ads.counter = c.counter;
        sb::Input::setPlatform(c.platform);
        show(c.isInterstitial, 2);
        EXPECT_TRUE(ads.requests.empty());
        EXPECT_EQ(ads.counter, c.counter);
    }
}

TEST(AdPanelsWithoutAdLayer, APanelShownBeforeTheAdLayerExistsRequestsNothing) {
    sb::test::TestWorld tw;
    const sb::Platform before = sb::Input::platform();
    sb::Input::setPlatform(sb::Platform::Android);
    // The component looks for an installed layer, so the test means something only if no earlier
    // fake is still registered.
    ASSERT_EQ(InterstitialPlacements::installed(), nullptr);
    tw.add<onenablefailsuccess>("panel");
    tw.frame();
    // With no fake to record requests, the check is that showing a panel runs through and leaves
    // the component enabled.
    EXPECT_TRUE(tw.add<onenablefailsuccess>("another").isEnabled());
    sb::Input::setPlatform(before);
}

}  // namespace
