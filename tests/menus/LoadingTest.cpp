// Loading screens: the bars, the self-closing loading panel and the level loading sequence.
#include <gtest/gtest.h>

#include "menus/FlowFixture.h"
#include "menus/LevelLoading.h"
#include "menus/RadialProgressBar.h"
#include "menus/SplashLoading.h"
#include "menus/filler.h"
#include "menus/loadingscreen1.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace {

using sb::test::TestWorld;

// Steps a TestWorld through a number of frames or seconds and reads the bars, labels and flags at
// chosen moments, often just before and just after a limit. The first tests take the splash bar,
// the filler, the ring and the self-closing panel one by one. The later ones run LevelLoading::run
// as a sequence on a probe component, with a scene to switch to at the end. Setting the time scale
// to 0 separates what runs in frame time from what runs in real time.
TEST(LoadingBars, FillAtTheirPaceShowPercentAndStopFull) {
    TestWorld tw;
    auto& splashBar = tw.add<sb::Slider>("splash bar");
    auto& splashText = tw.add<sb::Text>("splash text");
    auto& fillBar = tw.add<sb::Slider>("fill bar");
    auto& fillText = tw.add<sb::Text>("fill text");
    auto& splash = tw.add<SplashLoading>("splash");
    splash.FillImage = &splashBar;
    splash.Percentage = &splashText;
    auto& fill = tw.add<filler>("filler");
    fill.Loading = &fillBar;
    fill.LoadingText = &fillText;

    // 60 * 13 / 4 is 195 frames, or 3.25 s at 60 frames a second. Half a splash bar by then means
    // 6.5 s for a full one, and 0.325 on the other bar means 10 s.
    tw.frames(60 * 13 / 4);  // 3.25 s
    EXPECT_NEAR(splashBar.value(), 0.5f, 1e-3f);
    EXPECT_EQ(splashText.text, "50%");
    EXPECT_NEAR(fillBar.value(), 0.325f, 1e-3f);
    // Another 165 frames make 360, or 6 s. The splash bar is then at 6 / 6.5 = 0.923 and its label
    // reads 92, without the fraction.
    tw.frames(60 * 11 / 4);  // 6 s
    EXPECT_EQ(splashText.text, "92%");
    EXPECT_EQ(fillText.text, "60%");

    tw.seconds(20);
    // Compared exactly: far beyond both times, the bars must stop at 1 and not run over.
    EXPECT_EQ(splashBar.value(), 1.0f);
    EXPECT_EQ(splashText.text, "100%");
    EXPECT_EQ(fillBar.value(), 1.0f);
    EXPECT_EQ(fillText.text, "100%");
    // Neither hides itself.
    EXPECT_TRUE(splash.object().activeSelf());
    EXPECT_TRUE(fill.object().activeSelf());
}

TEST(LoadingBars, BarsStandStillWhileTimeIsHeldAndMissingPartsAreSkipped) {
    TestWorld tw;
    auto& bar = tw.add<sb::Slider>("bar");
    auto& fill = tw.add<filler>("filler");
    fill.Loading = &bar;  // no label
    // Neither bar nor label is set, so this component has to get through its frames with both
    // references empty.
    auto& bare = tw.add<SplashLoading>("bare");
    tw->setTimeScale(0);
    tw.seconds(5);
    EXPECT_EQ(bar.value(), 0.0f);
    tw->setTimeScale(1);
    tw.seconds(1);
    // One second out of ten gives about 0.1; the limit is a little lower to leave room for a frame
    // more or less.
    EXPECT_GT(bar.value(), 0.09f);
    EXPECT_TRUE(bare.object().activeSelf());
}

TEST(RadialBar, RunsTimeAgainThenReadsDoneOncePastNinetyNinePercent) {
    TestWorld tw;
    // Held beforehand, so that the 1 read after the first frame must come from the component under
    // test.
    tw->setTimeScale(0);
    auto& image = tw.add<sb::Image>("ring");
    image.fillMethod = sb::Image::FillMethod::Radial360;
    image.setFillAmount(0);
    auto& label = tw.add<sb::Text>("percent");
    auto& radial = tw.add<RadialProgressBar>("radial");
    radial.image = &image;
    radial.loadingpercent = &label;

    tw.frame();
    EXPECT_EQ(tw->timeScale(), 1);  // its first run
    // Goes on frame by frame until the ring is past 0.99, and checks on the way that the label
    // does not announce the end too early.
    while (image.fillAmount() <= 0.99f) {
        ASSERT_NE(label.text, "Done!") << "at fill " << image.fillAmount();
        tw.frame();
    }
    EXPECT_EQ(label.text, "Done!");
    // The loop stopped at the first fill above 0.99, so this also limits how far a single frame
    // may move the ring.
    EXPECT_NEAR(image.fillAmount(), 0.99f, 0.002f);
    tw.seconds(5);
    EXPECT_EQ(image.fillAmount(), 1.0f);
    EXPECT_EQ(label.text, "Done!");
}

// A loading panel closes itself after 4 s of real time, unless it is the main one; the
// countdown runs in real time, the bar in frame time.
TEST(LoadingPanel, CountdownInRealTimeClosesAnyPanelButMainLoading) {
    struct Case {
        const char* name;
        float timeScale;
        bool staysOpen;
        // The fill at which the bar stops once the countdown is over. It moves 0.2 a second in
        // frame time, so 4 s give 0.8, and with time held it stays at 0.
        float frozenFill;
    };
    for (const Case& c :
         {Case{"MainLoading", 1, true, 0.8f}, Case{"LoadingPanel", 1, false, 0.8f},
          Case{"MainLoading", 0, true, 0.0f}, Case{"LoadingPanel", 0, false, 0.0f}}) {
        SCOPED_TRACE(std::string(c.name) + " at time scale " + std::to_string(c.timeScale));
        TestWorld tw;
        tw->setTimeScale(c.timeScale);
        auto& bar = tw.add<sb::Image>("bar");
        sb::SceneObject& panelObject = tw.object(c.name);
        // Kept inactive while the bar is wired, because showing the panel is what starts its
        // countdown.
        panelObject.setActive(false);
        auto& panel = panelObject.add<loadingscreen1>();
        panel.loadingBar = &bar;
        // A value that must not survive: showing the panel sets it to 10, as checked below.
        panel.waitTime = 3;
        panelObject.setActive(true);
        EXPECT_EQ(panel.waitTime, 10);
        EXPECT_TRUE(panel.coolingDown);
        EXPECT_EQ(bar.fillAmount(), 0.0f);
        EXPECT_EQ(panel.currCountdownValue, 10);

        // 3.9 s and then 0.2 s more put the checks on either side of the 4 s limit.
        tw.seconds(3.9);
        EXPECT_TRUE(panelObject.activeSelf());
        EXPECT_TRUE(panel.coolingDown);
        tw.seconds(0.2);
        EXPECT_EQ(panelObject.activeSelf(), c.staysOpen);
        EXPECT_FALSE(panel.coolingDown);
        // The countdown ends at 2 and not at 0: it has gone down by 8 from 10 when the panel
        // closes.
        EXPECT_EQ(panel.currCountdownValue, 2);
        EXPECT_NEAR(bar.fillAmount(), c.frozenFill, 0.01f);
        // For the main panel, which stays up, this shows that the bar has really stopped and is
        // not still filling.
        tw.seconds(2);
        EXPECT_NEAR(bar.fillAmount(), c.frozenFill, 0.01f);
    }
}

TEST(LoadingPanel, ShownAgainStartsOverWithOneCountdown) {
    TestWorld tw;
    auto& bar = tw.add<sb::Image>("bar");
    sb::SceneObject& panelObject = tw.object("MainLoading");
    auto& panel = panelObject.add<loadingscreen1>();
    panel.loadingBar = &bar;
    tw.seconds(3);
    panel.setEnabled(false);  // the component alone: its countdown would run on
    panel.setEnabled(true);
    EXPECT_EQ(bar.fillAmount(), 0.0f);
    // 3 s had passed before the restart. Had the first countdown run on, it would have ended 1 s
    // after it, so still cooling down at 3.9 s means that only the new one is left.
    tw.seconds(3.9);
    EXPECT_TRUE(panel.coolingDown);
    EXPECT_GT(panel.currCountdownValue, 2);
    tw.seconds(0.2);
    EXPECT_FALSE(panel.coolingDown);
}

// The level selection's side: a component that starts the sequence on its own bar and label.
struct LevelSelectionProbe : sb::Behaviour {
    sb::Ref<sb::Slider> bar;
    sb::Ref<sb::Text> label;
    std::string scene = "City";
    // The references and the scene name are handed over at this call, so a test sets them before
    // begin().
    void begin() { startSequence(LevelLoading::run(world(), bar, label, scene)); }
};

// Both bases are constructed before the members, so the tw that comes with FlowFixture already
// exists when the widgets are added to it.
struct LevelLoad : ::testing::Test, FlowFixture {
    sb::Slider& bar = tw.add<sb::Slider>("loadingBar");
    sb::Text& label = tw.add<sb::Text>("loadingText");
    LevelSelectionProbe& selection = tw.add<LevelSelectionProbe>("selection");
    void SetUp() override {
        selection.bar = &bar;
        selection.label = &label;
    }
    bool inLevel() { return scenes().activeSceneName() == "City"; }
};

TEST_F(LevelLoad, AReadyLevelStillWaitsForTheFullBar) {
    selection.begin();
    // The bar needs 10 s: it is half full at 5 s, the level is not up at 9.9 s and it is at 10.1
    // s. A load that is ready sooner does not shorten the wait.
    tw.seconds(5);
    EXPECT_FALSE(inLevel());
    EXPECT_NEAR(bar.value(), 0.5f, 0.01f);
    EXPECT_EQ(label.text, "50%");
    tw.seconds(4.9);
    EXPECT_FALSE(inLevel());
    tw.seconds(0.2);
    EXPECT_TRUE(inLevel());
    EXPECT_NE(tw->find("level"), nullptr);
}

TEST_F(LevelLoad, ASlowLoadKeepsTheFullBarUpUntilItIsReady) {
    // One unit of building work per frame, and a long level: its build outlasts the bar.
    scenes().setAsyncBudget(1);
    selection.scene = "Big";
    selection.begin();
    // Just past the 10 s of the bar: it is full, yet the old scene is still active because the
    // build is not done.
    tw.seconds(10.2);
    EXPECT_EQ(bar.value(), 1.0f);
    EXPECT_EQ(label.text, "100%");
    EXPECT_NE(scenes().activeSceneName(), "Big");
    tw.seconds(20);
    EXPECT_EQ(scenes().activeSceneName(), "Big");
}

TEST_F(LevelLoad, TheBarHoldsWhileTimeIsHeld) {
    tw->setTimeScale(0);
    selection.begin();
    // Longer than the 10 s a full bar takes, so a sequence that counted real time would have
    // switched by now.
    tw.seconds(15);
    EXPECT_FALSE(inLevel());
    EXPECT_EQ(bar.value(), 0.0f);
    EXPECT_EQ(label.text, "0%");
}

TEST_F(LevelLoad, WithoutABarTheLevelStillLoadsAfterTenSeconds) {
    // The label still reaches 99% at 9.9 s, so the progress is counted by the sequence and not
    // read back from the slider.
    selection.bar = nullptr;
    selection.begin();
    tw.seconds(9.9);
    EXPECT_FALSE(inLevel());
    EXPECT_EQ(label.text, "99%");
    tw.seconds(0.2);
    EXPECT_TRUE(inLevel());
}

TEST_F(LevelLoad, AMissingLevelIsLoggedAndTheScreenStays) {
    selection.scene = "Nowhere";
    selection.begin();
    // Goes past the moment when the bar is full and the switch would come; the probe's own object
    // must still be there afterwards.
    tw.seconds(12);
    EXPECT_NE(tw->find("selection"), nullptr);
    bool logged = false;
    // rfind with position 0 matches at the beginning of the line only, so the text after the scene
    // name is left open.
    for (const auto& line : tw.log().lines())
        logged = logged || line.rfind("cannot load Nowhere", 0) == 0;
    EXPECT_TRUE(logged);
}

}  // namespace
