// The level objective: the target by level, the three labels, the refresh one second after a
// shot and the hand-over to the success dialog three seconds after the target is reached.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "player/PlayerRig.h"

namespace {

int linesStartingWith(const PlayerRig& rig, std::string_view prefix) {
    int n = 0;
    // Cutting each line to the prefix length first means a line shorter than the prefix simply
    // compares unequal.
    for (const auto& line : rig.tw.log().lines())
        if (std::string_view(line).substr(0, prefix.size()) == prefix) ++n;
    return n;
}

// Dia_Success notes every call; it shows the dialog on the first only.
int successCalls(const PlayerRig& rig) {
    return linesStartingWith(rig, "CurrLevelIndex");
}

// The rockets in play (active objects named as the nozzles' template).
std::vector<sb::SceneObject*> rocketsInPlay(PlayerRig& rig) {
    std::vector<sb::SceneObject*> out;
    rig.tw->forEachObject(
        [&](sb::SceneObject& o) {
            // Matching is by exact name, so a launched rocket must carry the plain template name
            // to be counted.
            if (o.name() == "rocket") out.push_back(&o);
            return true;
        },
        false);
    return out;
}

// One row of expected texts. Levels count from zero while the label counts from one, so level 4
// reads "Level 5", and its target of 25 appears in both the statement and the progress text.
struct LabelCase {
    int level;
    const char* statement;
    const char* levelLabel;
    const char* progress;
};

class Labels : public ::testing::TestWithParam<LabelCase> {};

// The labels are read right after the rig is built, with no further frame, so building it must
// already have brought the controller through its start.
TEST_P(Labels, ShowTheLevelsTargetAtStart) {
    const auto& c = GetParam();
    PlayerRig rig(c.level);
    EXPECT_EQ(rig.labelText(rig.statementLabel), c.statement);
    EXPECT_EQ(rig.labelText(rig.levelLabel), c.levelLabel);
    EXPECT_EQ(rig.labelText(rig.progressLabel), c.progress);
}

INSTANTIATE_TEST_SUITE_P(Levels, Labels,
                         ::testing::Values(LabelCase{0, "Shoot 5 cars", "Level 1", "0/5"},
                                           LabelCase{4, "Shoot 25 cars", "Level 5", "0/25"},
                                           LabelCase{9, "Shoot 9 cars", "Level 10", "0/9"},
                                           LabelCase{13, "Shoot 5 cars", "Level 14", "0/5"},
                                           LabelCase{19, "Shoot 7 cars", "Level 20", "0/7"},
                                           // No row in the table: no target at all.
                                           LabelCase{20, "Shoot 0 cars", "Level 21", "0/0"},
                                           LabelCase{-1, "Shoot 0 cars", "Level 0", "0/0"}));

// The count and fly mode are class-wide and outlive a single world, so they are dirtied before the
// rig is built. Starting the controller has to clear what an earlier level left behind.
TEST(Objective, StartResetsTheCountAndFlyMode) {
    RoboTransformControler_QVD1::carshitcount = 7;
    RoboTransformControler_QVD1::flymode = true;
    PlayerRig rig(0);
    EXPECT_EQ(RoboTransformControler_QVD1::carshitcount, 0);
    EXPECT_FALSE(RoboTransformControler_QVD1::flymode);
    EXPECT_EQ(rig.ctl->getcurrent_objplayer(), rig.robot);
    EXPECT_FALSE(rig.flyButtons->activeSelf());
    EXPECT_EQ(rig.minimap->target.get(), rig.robot);
    EXPECT_EQ(rig.compass->headingObject.get(), rig.robot);
    EXPECT_TRUE(rig.carControls->activeSelf());
    // The extra 0.05 s steps past the one-second mark, so the check does not depend on the exact
    // frame the timer fires in.
    rig.seconds(1.05);
    EXPECT_FALSE(rig.carControls->activeSelf()) << "car controls hidden 1 s after start";
}

// Times run from the shot. At 0.95 s the label still reads 0/5, and at 1.05 s the refresh has
// shown 5/5 and begun the three-second wait. At 3.9 s success has not been called, and the last
// 0.1 s brings it.
TEST(Objective, RefreshOneSecondAfterAShotThenSuccessThreeSecondsLater) {
    PlayerRig rig(0);
    RoboTransformControler_QVD1::carshitcount = 5;  // as the car-destruction routine counts
    rig.ctl->onfire();
    rig.seconds(0.95);
    EXPECT_EQ(rig.labelText(rig.progressLabel), "0/5") << "shown only at the refresh";
    rig.seconds(0.1);
    EXPECT_EQ(rig.labelText(rig.progressLabel), "5/5");
    rig.seconds(2.85);
    EXPECT_EQ(successCalls(rig), 0);
    rig.seconds(0.1);
    EXPECT_EQ(successCalls(rig), 1);
    EXPECT_EQ(rig.tw.log().count("misionsucess"), 1);
}

// One short of the target of 5, so the refresh updates the label and starts no completion. Ten
// seconds is well past the four a completion would take.
TEST(Objective, BelowTheTargetNothingIsScheduled) {
    PlayerRig rig(0);
    RoboTransformControler_QVD1::carshitcount = 4;
    rig.ctl->onfirewithweaponsystem();
    rig.seconds(10);
    EXPECT_EQ(rig.labelText(rig.progressLabel), "4/5");
    EXPECT_EQ(successCalls(rig), 0);
}

// The label is not tied to the count; a shot is what leads to a refresh. The jump from 4 to 6 also
// shows that completion asks for at least the target, since 6 of 5 completes just as 5 of 5 does.
TEST(Objective, ACarCountedAfterTheRefreshShowsAtTheNextShot) {
    PlayerRig rig(0);
    RoboTransformControler_QVD1::carshitcount = 4;
    rig.ctl->onfire();
    rig.seconds(1.5);
    EXPECT_EQ(rig.labelText(rig.progressLabel), "4/5");
    RoboTransformControler_QVD1::carshitcount = 6;  // more than needed
    rig.seconds(10);
    EXPECT_EQ(rig.labelText(rig.progressLabel), "4/5");
    EXPECT_EQ(successCalls(rig), 0);
    rig.ctl->onfire();
    rig.seconds(1.05);
    EXPECT_EQ(rig.labelText(rig.progressLabel), "6/5");
    rig.seconds(3);
    EXPECT_EQ(successCalls(rig), 1);
}

// The first shot refreshes at 1 s and completes at 4 s; the second, fired at 2 s, refreshes at 3 s
// and completes at 6 s. At 4.1 s one call has come. The second completion is not cancelled, so it
// is the dialog's own guard that keeps it from showing twice.
TEST(Objective, TwoShotsAfterTheTargetScheduleSuccessTwiceAndTheDialogShowsOnce) {
    PlayerRig rig(0);
    RoboTransformControler_QVD1::carshitcount = 5;
    rig.ctl->onfire();
    rig.seconds(2);
    rig.ctl->onfirewithweaponsystem();
    rig.seconds(2.1);
    EXPECT_EQ(successCalls(rig), 1);
    // The dialog holds the game; were it let go, the second completion would still come.
    EXPECT_EQ(rig.tw->timeScale(), 0.0f);
    // The pending completion waits on game time, so it can come due only once the scale is back at
    // 1. Two more seconds reach 6.1 s.
    rig.tw->setTimeScale(1);
    rig.seconds(2);
    EXPECT_EQ(successCalls(rig), 2);
    EXPECT_EQ(rig.tw.log().count("misionsucess"), 1);
    EXPECT_TRUE(rig.dialogs->diaCalled);
}

// With no target row the target is 0, and a count of 0 already meets it. The first shot therefore
// completes the level after 1 + 3 seconds without a car being hit.
TEST(Objective, WithoutATargetTheFirstRefreshCompletes) {
    PlayerRig rig(25);
    rig.ctl->onfire();
    rig.seconds(4.1);
    EXPECT_EQ(successCalls(rig), 1);
}

// Both waits run on game time. The pause begins right after the shot, so the ten seconds use up
// none of the wait and the full four seconds are still needed afterwards.
TEST(Objective, PauseHoldsTheRefreshAndTheCompletion) {
    PlayerRig rig(0);
    RoboTransformControler_QVD1::carshitcount = 5;
    rig.ctl->onfire();
    rig.tw->setTimeScale(0);
    rig.seconds(10);
    EXPECT_EQ(rig.labelText(rig.progressLabel), "0/5");
    rig.tw->setTimeScale(1);
    rig.seconds(4.1);
    EXPECT_EQ(successCalls(rig), 1);
}

TEST(Firing, OnlyTheRobotPlaysTheFiringAnimation) {
    PlayerRig rig(5);
    rig.ctl->onfire();
    EXPECT_TRUE(rig.robotAnimator->getBool("fireplay"));
    // Resetting the trigger makes the next check depend on the second way of firing and not on
    // what the first left set.
    rig.robotAnimator->resetTrigger("fireplay");
    rig.ctl->onfirewithweaponsystem();
    EXPECT_TRUE(rig.robotAnimator->getBool("fireplay"));
    rig.robotAnimator->resetTrigger("fireplay");

    rig.makeCurrent("car");
    // The car gets an animator that does have a fireplay trigger, so reading false means it was
    // not fired and not that the parameter is absent.
    auto& carAnim = rig.car->add<sb::Animator>();
    carAnim.setController(controllerWith({}, {}, {"fireplay"}));
    rig.ctl->onfire();
    EXPECT_FALSE(carAnim.getBool("fireplay"));
    EXPECT_FALSE(rig.robotAnimator->getBool("fireplay"));
}

TEST(Firing, TheCurrentFormsNozzleLaunchesARocket) {
    PlayerRig rig(5);
    rig.makeCurrent("helicopter");
    rig.ctl->onfire();
    const auto rockets = rocketsInPlay(rig);
    ASSERT_EQ(rockets.size(), 1u);
    // No frame runs between the shot and this comparison, so the rocket is still where it was
    // launched.
    const sb::Vec3 nozzle = rig.helicopter->transform().find("rocketnozzle")->position();
    EXPECT_NEAR(glm::length(rockets[0]->transform().position() - nozzle), 0, 1e-4);
}

TEST(Firing, AFormWithoutANozzleStillRefreshes) {
    PlayerRig rig(0);
    rig.tw->destroy(rig.robot->transform().find("rocketnozzle")->object());
    // The nozzle is gone only after a frame, and the assertion below confirms it before the shot
    // is fired.
    rig.frame();
    ASSERT_EQ(rig.robot->transform().find("rocketnozzle"), nullptr);
    RoboTransformControler_QVD1::carshitcount = 2;
    rig.ctl->onfire();
    EXPECT_TRUE(rocketsInPlay(rig).empty());
    EXPECT_TRUE(rig.robotAnimator->getBool("fireplay"));
    rig.seconds(1.05);
    EXPECT_EQ(rig.labelText(rig.progressLabel), "2/5");
}

// One check reads the flag through the class-wide instance and the other through the rig's
// pointer, so both must lead to the same controller.
TEST(Touch, DownAndUpSetTheFlag) {
    PlayerRig rig(0);
    rig.ctl->on_down();
    EXPECT_TRUE(RoboTransformControler_QVD1::instance->istouched);
    rig.ctl->on_up();
    EXPECT_FALSE(rig.ctl->istouched);
}

// The inner scope separates two endings: destroying the controller's object clears the instance
// while the world lives on, and tearing down the whole rig afterwards must leave it null.
TEST(Instance, ClearedWhenTheControllerGoes) {
    {
        PlayerRig rig(0);
        EXPECT_EQ(RoboTransformControler_QVD1::instance.get(), rig.ctl);
        rig.tw->destroy(*rig.controls);
        rig.frame();
        EXPECT_EQ(RoboTransformControler_QVD1::instance.get(), nullptr);
    }
    EXPECT_EQ(RoboTransformControler_QVD1::instance.get(), nullptr);
}

}  // namespace
