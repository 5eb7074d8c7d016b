// The mission timer: the clock text, the countdown, time-up once, holding while paused.
#include <gtest/gtest.h>

#include "mission/DialogsFixture.h"
#include "state/GlobalScripts.h"

namespace {

// The text is minutes and seconds with the fraction dropped, not rounded: 59.99 gives 00:59, and
// 65.5 is one minute and 5.5 seconds, so 01:05.
TEST(Clock, RemainingTimeToText) {
    struct Case {
        float seconds;
        const char* text;
    };
    const Case cases[] = {
        {200, "03:20"},  {65.5f, "01:05"},  {9.5f, "00:09"},
        {0.4f, "00:00"}, {-0.01f, "00:00"},  // just below zero, where the countdown stops
        {60, "01:00"},   {59.99f, "00:59"}, {300, "05:00"},
        {20, "00:20"},   {10, "00:10"},     {250, "04:10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TimeController_QVD1::clockText(c.seconds), c.text);
    }
}

struct Timer : ::testing::Test, DialogsFixture {
    // The flags are static and outlive a scene, so both are set here to the values a fresh level
    // must not have. Tests that call start() then show that starting the timer clears them. The
    // frame runs while the timer is still disabled.
    void SetUp() override {
        TimeController_QVD1::isGamePaused = true;  // left over from a previous scene
        TimeController_QVD1::isTimeOver = true;
        tw.frame();
    }
    // The frame run here already counts: with a limit of 200 seconds, 200 minus one frame time is
    // left on return. The level index has to be set before the call, since the limit is taken when
    // the timer starts.
    void start() {
        timer->setEnabled(true);
        tw.frame();
    }
};

TEST_F(Timer, Level12StartsAt20SecondsAndTimesOutAfter20SecondsOfPlay) {
    GlobalScripts::CurrLevelIndex = 12;
    start();
    EXPECT_EQ(clock(), "00:20");
    // 19.9 seconds plus the frame inside start() stay short of the 20 second limit; the next 0.2
    // seconds carry the time across zero.
    tw.seconds(19.9);
    EXPECT_FALSE(TimeController_QVD1::isTimeOver);
    tw.seconds(0.2);
    EXPECT_TRUE(TimeController_QVD1::isTimeOver);
    EXPECT_TRUE(timesup.activeSelf());
}

TEST_F(Timer, LevelIndexOutsideTheTablePlaysWithTheFirstLevelsLimit) {
    for (int level : {-1, 20, 1000}) {
        SCOPED_TRACE(level);
        // Each level gets its own fixture, because a timer takes its limit when it starts and the
        // one from the previous pass is already counting.
        DialogsFixture other;
        GlobalScripts::CurrLevelIndex = level;
        other.timer->setEnabled(true);
        other.tw.frame();
        EXPECT_EQ(other.clock(), "03:20");
    }
}

TEST_F(Timer, FirstRunLoopsTheCamerasClip) {
    ASSERT_FALSE(audio.loop);
    start();
    EXPECT_TRUE(audio.loop);
}

TEST(TimerAlone, WithoutDialogControllersTimeUpIsStillMarkedOnceAndPauseHolds) {
    sb::test::TestWorld tw;
    auto& cam = tw.object("Main Camera");
    cam.setTag("MainCamera");
    auto& timer = cam.add<TimeController_QVD1>();
    tw.frame();
    timer.Pasue();  // no dialog controller on its object or on "Main Camera"
    EXPECT_TRUE(TimeController_QVD1::isGamePaused);
    EXPECT_EQ(tw->timeScale(), 0);
    // There is no dialog to resume from, so the pause is undone by hand. The flag and the time
    // scale both have to be released before time can run again.
    TimeController_QVD1::isGamePaused = false;
    tw->setTimeScale(1);
    // Shorter than one frame, so the next frame is the one that crosses zero.
    timer.timeToCompleteLevel = 0.001f;
    tw.frame();
    EXPECT_TRUE(TimeController_QVD1::isTimeOver);
    EXPECT_LT(timer.timeToCompleteLevel, 0);
}

TEST_F(Timer, DisabledTimerDoesNotCount) {
    tw.seconds(2);
    EXPECT_EQ(timer->timeToCompleteLevel, 0);
    EXPECT_FALSE(timesup.activeSelf());
}

TEST_F(Timer, StartsAtTheLevelLimitAndClearsTheFlags) {
    start();
    EXPECT_FALSE(TimeController_QVD1::isTimeOver);
    EXPECT_FALSE(TimeController_QVD1::isGamePaused);
    EXPECT_EQ(clock(), "03:20");  // shows the value from the start of the frame
    EXPECT_NEAR(timer->timeToCompleteLevel, 200 - tw.frameTime(), 1e-4);
}

TEST_F(Timer, PausedTimeDoesNotMove) {
    start();
    tw.seconds(1);
    timer->Pasue();
    const float held = timer->timeToCompleteLevel;
    tw.seconds(2);
    EXPECT_EQ(timer->timeToCompleteLevel, held);
    // Held by the flag alone, even at time scale 1.
    tw->setTimeScale(1);
    tw.seconds(2);
    EXPECT_EQ(timer->timeToCompleteLevel, held);
    EXPECT_FALSE(timesup.activeSelf());
}

TEST_F(Timer, TimeUpIsRequestedOnceOnTheFirstFrameBelowZero) {
    start();
    // After two frames half a frame time is left, which is still above zero; the third frame takes
    // it to minus half a frame time.
    timer->timeToCompleteLevel = 2.5f * tw.frameTime();
    tw.frame();
    tw.frame();
    EXPECT_GT(timer->timeToCompleteLevel, 0);
    EXPECT_FALSE(TimeController_QVD1::isTimeOver);
    EXPECT_FALSE(timesup.activeSelf());
    tw.frame();  // crosses zero
    EXPECT_LT(timer->timeToCompleteLevel, 0);
    EXPECT_TRUE(TimeController_QVD1::isTimeOver);
    EXPECT_TRUE(timesup.activeSelf());
    EXPECT_EQ(timeScale(), 0);

    // Resumed by hand afterwards: the time stays just below zero, no second request.
    timesup.setActive(false);
    // Flag and time scale are both released, so the time now stands still because it has run out
    // and not because of a pause.
    TimeController_QVD1::isGamePaused = false;
    tw->setTimeScale(1);
    const float left = timer->timeToCompleteLevel;
    tw.seconds(1);
    EXPECT_EQ(timer->timeToCompleteLevel, left);
    EXPECT_FALSE(timesup.activeSelf());
    EXPECT_EQ(clock(), "00:00");
}

TEST_F(Timer, PauseButtonHidesControlsAndHoldsTime) {
    start();
    rcccanvas.setActive(true);
    timer->Pasue();
    EXPECT_TRUE(TimeController_QVD1::isGamePaused);
    EXPECT_TRUE(pausedDialog.activeSelf());
    EXPECT_FALSE(zoom.activeSelf());
    EXPECT_EQ(hud(), "0000");
    EXPECT_EQ(timeScale(), 0);
}

TEST_F(Timer, PauseThenResumeCountsOn) {
    start();
    timer->Pasue();
    const float held = timer->timeToCompleteLevel;
    dialogs->Btn_Resume();
    tw.seconds(1);
    // The margin of two frames allows for one second not being a whole number of frames.
    EXPECT_NEAR(timer->timeToCompleteLevel, held - 1, 2 * tw.frameTime());
    // The car controls the pause hid are back with the rest of the HUD.
    EXPECT_EQ(hud(), "1111");
}

}  // namespace
