// The dialog controller: HUD, pause and resume, and the end-of-mission dialogs.
#include <gtest/gtest.h>

#include "mission/DialogsFixture.h"
#include "mission/startmission_QVD1.h"
#include "platform/input/Input.h"
#include "platform/store/Prefs.h"
#include "state/LevelTable.h"

namespace {

struct Dialogs : ::testing::Test, DialogsFixture {
    void SetUp() override {
        sb::Prefs::install(nullptr);
        tw.frame();  // first run: time scale 1, no dialog called yet
    }
    void TearDown() override { sb::Prefs::install(nullptr); }
};

TEST_F(Dialogs, FirstRunSetsTimeScaleOneAndNoDialogCalled) {
    DialogsFixture fresh;
    fresh.tw->setTimeScale(0);
    fresh.dialogs->diaCalled = true;
    fresh.tw.frame();
    EXPECT_EQ(fresh.timeScale(), 1);
    EXPECT_FALSE(fresh.dialogs->diaCalled);
}

TEST_F(Dialogs, ClearAndShowUI) {
    dialogs->ClearUI();
    EXPECT_EQ(hud(), "0000");
    dialogs->ShowUI();
    // The car controls are not shown again.
    EXPECT_EQ(hud(), "1110");
}

TEST_F(Dialogs, PausedDialogShowAndHideBothHoldTimeAndHideCarControls) {
    for (bool show : {true, false}) {
        SCOPED_TRACE(show);
        tw->setTimeScale(1);
        dialogs->ShowUI();
        rcccanvas.setActive(true);
        dialogs->Dia_Paused(show);
        EXPECT_EQ(timeScale(), 0);
        EXPECT_EQ(pausedDialog.activeSelf(), show);
        EXPECT_FALSE(rcccanvas.activeSelf());
        EXPECT_FALSE(timebg.activeSelf());
        EXPECT_FALSE(pauseButton.activeSelf());
        // Showing goes through ClearUI; hiding leaves the game controls as they were.
        EXPECT_EQ(controls.activeSelf(), !show);
    }
}

TEST_F(Dialogs, ResumeRestoresPlayAndTheCarControlsThePauseHid) {
    rcccanvas.setActive(true);
    TimeController_QVD1::isGamePaused = true;
    dialogs->Dia_Paused(true);
    dialogs->Btn_Resume();
    EXPECT_EQ(timeScale(), 1);
    EXPECT_FALSE(TimeController_QVD1::isGamePaused);
    EXPECT_FALSE(pausedDialog.activeSelf());
    EXPECT_EQ(hud(), "1111");
}

// A touch player drives with the pads: a pause hides those of the current form, and the
// resume brings back the same ones, whichever form it is and however often pause is asked.
TEST_F(Dialogs, ResumeBringsBackTheDrivingPadsOfTheCurrentForm) {
    withPlayer();
    struct Case {
        const char* form;
        bool car, bike;
    };
    for (Case c :
         {Case{"robot", false, false}, Case{"car", true, false}, Case{"bike", false, true}}) {
        SCOPED_TRACE(c.form);
        tw->setTimeScale(1);
        dialogs->ShowUI();
        rcccanvas.setActive(c.car);
        bikePads.setActive(c.bike);
        dialogs->Dia_Paused(true);
        EXPECT_FALSE(rcccanvas.activeSelf());
        EXPECT_FALSE(bikePads.activeSelf());
        dialogs->Dia_Paused(true);  // asked twice: what the first one hid is not forgotten
        dialogs->Btn_Resume();
        EXPECT_EQ(rcccanvas.activeSelf(), c.car);
        EXPECT_EQ(bikePads.activeSelf(), c.bike);
        EXPECT_EQ(timeScale(), 1);
    }
    // A resume with no pause before it keeps the pads that are up.
    bikePads.setActive(true);
    dialogs->Btn_Resume();
    EXPECT_TRUE(bikePads.activeSelf());
}

// The motorbike's pads follow the car's in every end dialog: hidden under success, time-up
// and game over, kept over the failure dialog.
TEST_F(Dialogs, EndDialogsTreatBothDrivingPadsAlike) {
    struct Case {
        const char* dialog;
        void (GameDialogs_QVD1::*show)();
        bool kept;
    };
    for (Case c : {Case{"success", &GameDialogs_QVD1::Dia_Success, false},
                   Case{"timesup", &GameDialogs_QVD1::Dia_TimesUp, false},
                   Case{"gameover", &GameDialogs_QVD1::Dia_GameOver, false},
                   Case{"failed", &GameDialogs_QVD1::Dia_Failed, true}}) {
        for (bool onBike : {false, true}) {
            SCOPED_TRACE(std::string(c.dialog) + (onBike ? " on the bike" : " in the car"));
            DialogsFixture f;
            f.withPlayer();
            f.tw.frame();
            f.rcccanvas.setActive(!onBike);
            f.bikePads.setActive(onBike);
            (f.dialogs->*c.show)();
            EXPECT_EQ(f.rcccanvas.activeSelf(), c.kept && !onBike);
            EXPECT_EQ(f.bikePads.activeSelf(), c.kept && onBike);
        }
    }
}

TEST_F(Dialogs, SuccessIsShownOnceAndHoldsTheGame) {
    dialogs->Dia_Success();
    EXPECT_TRUE(dialogs->diaCalled);
    EXPECT_TRUE(success.activeSelf());
    EXPECT_TRUE(TimeController_QVD1::isGamePaused);
    EXPECT_EQ(timeScale(), 0);
    EXPECT_EQ(hud(), "0000");
    EXPECT_EQ(tw.log().count("misionsucess"), 1);

    // A second call (two completions scheduled) only writes the first two lines again.
    success.setActive(false);
    dialogs->Dia_Success();
    EXPECT_FALSE(success.activeSelf());
    EXPECT_EQ(tw.log().count("misionsucess"), 1);
    EXPECT_EQ(tw.log().count("Tank20"), 2);
}

TEST_F(Dialogs, SuccessLogsTheKeysItLooksAt) {
    sb::Prefs::SetInt("Tank2", 3);
    sb::Prefs::SetInt("Cash", 42);
    dialogs->Dia_Success();
    EXPECT_TRUE(tw.logged("Tank23"));
    EXPECT_TRUE(tw.logged("42"));
}

TEST_F(Dialogs, FailureAfterSuccessOnlyLogs) {
    dialogs->Dia_Success();
    dialogs->Dia_Failed();
    EXPECT_FALSE(failed.activeSelf());
    EXPECT_TRUE(success.activeSelf());
    EXPECT_TRUE(tw.logged("misionfail"));
}

TEST_F(Dialogs, FailureIsShownOnceHoldsTheGameAndKeepsCarControls) {
    rcccanvas.setActive(true);
    dialogs->Dia_Failed();
    EXPECT_TRUE(failed.activeSelf());
    EXPECT_TRUE(dialogs->diaCalled);
    EXPECT_TRUE(TimeController_QVD1::isGamePaused);
    EXPECT_EQ(timeScale(), 0);
    // No ClearUI here: the car controls keep their state.
    EXPECT_EQ(hud(), "0001");
    dialogs->Dia_Success();
    EXPECT_FALSE(success.activeSelf());
    EXPECT_FALSE(tw.logged("misionsucess"));
}

TEST_F(Dialogs, TimesUpHoldsTheGameWithoutTheGuard) {
    dialogs->diaCalled = true;  // even after another dialog
    dialogs->Dia_TimesUp();
    EXPECT_TRUE(timesup.activeSelf());
    EXPECT_TRUE(TimeController_QVD1::isGamePaused);
    EXPECT_EQ(timeScale(), 0);
    EXPECT_EQ(hud(), "0000");
}

TEST_F(Dialogs, TimesUpStopsTheControllersSequences) {
    struct Probe {
        static sb::Sequence later(int* hits) {
            co_await sb::seconds(0.5f);
            ++*hits;
        }
    };
    int hits = 0;
    dialogs->startSequence(Probe::later(&hits));
    dialogs->Dia_TimesUp();
    tw->setTimeScale(1);
    tw.seconds(1);
    EXPECT_EQ(hits, 0);
}

TEST_F(Dialogs, GameOverShowsItsPanelAndLeavesTheTimeScale) {
    dialogs->Dia_GameOver();
    EXPECT_TRUE(gameover.activeSelf());
    EXPECT_TRUE(TimeController_QVD1::isGamePaused);
    EXPECT_EQ(timeScale(), 1);
    EXPECT_EQ(hud(), "0000");
}

TEST_F(Dialogs, HelpDialogButtons) {
    dialogs->ClearUI();
    health.setActive(true);
    nitros.setActive(true);
    zoom.setActive(false);
    dialogs->GameResume();
    EXPECT_FALSE(health.activeSelf());
    EXPECT_FALSE(nitros.activeSelf());
    EXPECT_TRUE(zoom.activeSelf());
    EXPECT_EQ(hud(), "1110");
    EXPECT_EQ(timeScale(), 1);  // untouched

    nitros.setActive(true);
    dialogs->ClearUI();
    dialogs->Nitrocross();
    EXPECT_FALSE(nitros.activeSelf());
    EXPECT_EQ(hud(), "1110");

    health.setActive(true);
    dialogs->cross();
    EXPECT_FALSE(health.activeSelf());
    EXPECT_TRUE(failed.activeSelf());
    EXPECT_EQ(timeScale(), 0);
}

TEST_F(Dialogs, PlayGameSwapsDirectionForMission) {
    dialogs->PlayGame();
    EXPECT_FALSE(direction.activeSelf());
    EXPECT_TRUE(missionDialog.activeSelf());
}

TEST_F(Dialogs, MissingPanelsAreSkipped) {
    DialogsFixture bare(false);
    bare.dialogs->timebg = nullptr;
    bare.dialogs->success = nullptr;
    bare.dialogs->paused = nullptr;
    bare.tw->destroy(bare.failed);
    bare.tw.frame();
    bare.dialogs->Dia_Paused(true);
    bare.dialogs->Btn_Resume();
    bare.dialogs->Dia_Success();
    bare.dialogs->diaCalled = false;
    bare.dialogs->Dia_Failed();
    bare.dialogs->Dia_TimesUp();
    EXPECT_EQ(bare.timeScale(), 0);
    EXPECT_TRUE(bare.timesup.activeSelf());
}

// The back key pauses only while no dialog holds the game: not before the first resume from
// an on-screen pause, and not again until that pause is resumed.
TEST_F(Dialogs, BackKeyPausesOnlyAfterAResume) {
    sb::Input& input = sb::Input::of(tw.world());
    auto pressBack = [&] {
        input.injectKeyDown(sb::Key::Escape);
        tw.frame();
        input.injectKeyUp(sb::Key::Escape);
        tw.frame();
    };
    // A dialog holds the game (as at process start, after the briefing).
    dialogs->Dia_Paused(false);
    EXPECT_TRUE(startmission_QVD1::again);
    tw->setTimeScale(1);
    dialogs->ShowUI();
    pressBack();
    EXPECT_FALSE(pausedDialog.activeSelf());
    EXPECT_EQ(timeScale(), 1);
    EXPECT_EQ(hud(), "1110");

    // Pause and resume on screen: now the back key pauses.
    rcccanvas.setActive(true);
    dialogs->Dia_Paused(true);
    dialogs->Btn_Resume();
    EXPECT_FALSE(startmission_QVD1::again) << "only a resume lets the back key pause";
    EXPECT_TRUE(rcccanvas.activeSelf()) << "the resume brings the car controls back";
    pressBack();
    EXPECT_TRUE(pausedDialog.activeSelf());
    EXPECT_TRUE(TimeController_QVD1::isGamePaused);
    EXPECT_EQ(timeScale(), 0);
    EXPECT_EQ(hud(), "0000");

    // A second press while paused changes nothing; resuming works as from the button.
    pressBack();
    EXPECT_TRUE(pausedDialog.activeSelf());
    dialogs->Btn_Resume();
    EXPECT_EQ(timeScale(), 1);
    EXPECT_EQ(hud(), "1111");

    // An end dialog holds the game for good: the back key no longer pauses.
    dialogs->Dia_GameOver();
    tw->setTimeScale(1);
    pressBack();
    EXPECT_FALSE(pausedDialog.activeSelf());
    EXPECT_EQ(timeScale(), 1);
}

TEST_F(Dialogs, PlayTimeCountsWhileTimeRunsAndStopsWhenHeld) {
    dialogs->mtime = 0;
    tw.seconds(2.5);
    EXPECT_NEAR(dialogs->mtime, 2.5f, 2 * tw.frameTime());
    EXPECT_EQ(dialogs->timeGame, 2);
    EXPECT_EQ(playTimeLabel.text, "Time recorded: 2 Sec");
    dialogs->Dia_Failed();
    const float held = dialogs->mtime;
    tw.seconds(3);
    EXPECT_EQ(dialogs->mtime, held);
    EXPECT_EQ(dialogs->timeGame, 2);
    EXPECT_EQ(playTimeLabel.text, "Time recorded: 2 Sec");
}

// Which operations sound, and how many one-shots each starts on the main camera's source.
TEST(DialogSounds, ClicksAndEndSounds) {
    struct Case {
        const char* op;
        void (GameDialogs_QVD1::*fn)();
        int oneShots;
    };
    const Case cases[] = {
        {"Dia_Success", &GameDialogs_QVD1::Dia_Success, 1},  // lvlComplete
        {"Dia_Failed", &GameDialogs_QVD1::Dia_Failed, 1},    // lvlfail
        {"Dia_TimesUp", &GameDialogs_QVD1::Dia_TimesUp, 1},  // lvlfail
        {"Dia_GameOver", &GameDialogs_QVD1::Dia_GameOver, 0},
        {"Btn_Resume", &GameDialogs_QVD1::Btn_Resume, 2},  // its click and Dia_Paused's
        {"GameResume", &GameDialogs_QVD1::GameResume, 1},
        {"Nitrocross", &GameDialogs_QVD1::Nitrocross, 2},  // its click and GameResume's
        {"cross", &GameDialogs_QVD1::cross, 2},            // click, then lvlfail
        {"PlayGame", &GameDialogs_QVD1::PlayGame, 0},
        {"ClearUI", &GameDialogs_QVD1::ClearUI, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        DialogsFixture f;
        f.tw.frame();
        (f.dialogs->*c.fn)();
        f.tw.frame();
        EXPECT_EQ(f.oneShots(), c.oneShots);
    }
}

TEST_F(Dialogs, ResumeRestartsTheLoopingClipFromItsBeginning) {
    audio.loop = true;
    audio.play();
    tw.seconds(2);
    ASSERT_GT(audio.time(), 1.5);
    dialogs->Dia_Paused(true);
    tw.seconds(1);  // sound is not paused by the time scale
    dialogs->Btn_Resume();
    tw.frame();
    EXPECT_TRUE(audio.isPlaying());
    EXPECT_LT(audio.time(), 0.1);
}

TEST_F(Dialogs, BackKeyClicksEvenWhenADialogHoldsTheGame) {
    dialogs->Dia_Paused(false);  // a dialog holds the game
    tw.seconds(2);               // the click of Dia_Paused is over
    ASSERT_EQ(oneShots(), 0);
    sb::Input::of(tw.world()).injectKeyDown(sb::Key::Escape);
    tw.frame();
    EXPECT_EQ(oneShots(), 1);
    EXPECT_FALSE(pausedDialog.activeSelf());
}

TEST(NextLevel, InOrderThroughAllLevelsThenBackToTheFirst) {
    struct Case {
        int from, to;
    };
    for (const Case& c : {Case{0, 1}, Case{7, 8}, Case{8, 9}, Case{9, 10}, Case{13, 14},
                          Case{18, 19}, Case{19, 0}, Case{-1, 0}, Case{20, 0}, Case{57, 0}}) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(LevelTable::game().nextLevel(c.from), c.to);
    }
}

}  // namespace
