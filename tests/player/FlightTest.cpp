// Fly mode: take-off, the climb and its end, hovering, landing, and the per-form flight
// controllers' steps.
#include <gtest/gtest.h>

#include <string>

#include "platform/physics/RigidBody.h"
#include "player/BikeflyContrloler.h"
#include "player/Carflycontroler.h"
#include "player/Helicoptercontroler.h"
#include "player/PlaneControler.h"
#include "player/PlayerRig.h"
#include "player/Roboflycontroler.h"

namespace {

using sb::Vec3;

// Both flags of the form's flight controller class.
struct Flags {
    // forward is the flag for steady flight ahead, climb the one for the rise after take-off; both
    // are read from static members.
    bool forward, climb;
};
// Returns a copy of the flags as they are now, so it has to be called again after each step. A
// name that is not matched falls through to the plane's flags.
Flags flagsOf(const std::string& form) {
    if (form == "robot")
        return {Roboflycontroler::car_trans_check, Roboflycontroler::car_trans_up_check};
    if (form == "car")
        return {Carflycontroler::car_trans_check, Carflycontroler::car_trans_up_check};
    if (form == "bike")
        return {BikeflyContrloler::bike_trans_check, BikeflyContrloler::bike_trans_up_check};
    if (form == "helicopter")
        return {Helicoptercontroler::heli_trans_check, Helicoptercontroler::heli_trans_up_check};
    return {PlaneControler::plane_trans_check, PlaneControler::plane_trans_up_check};
}

// Looks at the flags of all five forms, not just the current one, so a flag left set on another
// form's controller is found too.
bool anyFlagSet() {
    for (const char* f : {"robot", "car", "bike", "helicopter", "plane"}) {
        const Flags flags = flagsOf(f);
        if (flags.forward || flags.climb) return true;
    }
    return false;
}

// One form's expected flight. The steps are distances per frame, not per second. When a camera
// name is empty, the distance and height beside it are not read.
struct TakeOffCase {
    const char* form;
    float forwardStep, climbStep;
    const char* cameraOn;  // "form", "horse" or "" (unchanged)
    float distance, height;
    const char* landCameraOn;
    float landDistance, landHeight;
};

class TakeOff : public ::testing::TestWithParam<TakeOffCase> {};

TEST_P(TakeOff, ClimbsForTwoSecondsThenFliesOnAndLands) {
    const auto& c = GetParam();
    PlayerRig rig(5);
    rig.seconds(1.1);  // past the start's hiding of the car controls
    rig.makeCurrent(c.form);
    sb::SceneObject* form = rig.form(c.form);
    form->transform().setPosition({0, 1, 0});
    form->transform().setEulerAngles({0, 90, 0});  // own forward is world +X
    // Gives the camera a known start, so that "unchanged" after take-off can be checked as still
    // aiming at robotCamPoint.
    rig.follow->CameraSwitch(rig.robotCamPoint, 3, 1);
    // Both sets of controls are switched on by hand, so that the later checks can see take-off
    // hide the set of the form that flies and leave the other alone.
    rig.carControls->setActive(true);
    rig.bikeControls->setActive(true);
    const std::string name = c.form;
    sb::SceneObject* horse = rig.horseCam;
    auto camTarget = [&](const std::string& on) -> sb::SceneObject* {
        return on == "form" ? form : on == "horse" ? horse : rig.robotCamPoint;
    };

    rig.ctl->onflymode(true);
    EXPECT_TRUE(RoboTransformControler_QVD1::flymode);
    EXPECT_FALSE(rig.hudShown());
    EXPECT_TRUE(rig.joystick->activeSelf());
    EXPECT_FALSE(rig.groundButtons->activeSelf());
    EXPECT_TRUE(rig.flyButtons->activeSelf());
    EXPECT_EQ(rig.follow->target.get(), camTarget(c.cameraOn));
    if (std::string(c.cameraOn) != "") {
        EXPECT_FLOAT_EQ(rig.follow->distance, c.distance);
        EXPECT_FLOAT_EQ(rig.follow->height, c.height);
    }
    EXPECT_EQ(rig.carControls->activeSelf(), name != "car");
    EXPECT_EQ(rig.bikeControls->activeSelf(), name != "bike");

    // The first frame already moves the form both ahead and up. With the form turned to face +X,
    // any sideways error would appear in z.
    rig.frame();
    EXPECT_NEAR(form->transform().position().x, c.forwardStep, 1e-4);
    EXPECT_NEAR(form->transform().position().y, 1 + c.climbStep, 1e-4);
    EXPECT_NEAR(form->transform().position().z, 0, 1e-4);

    // With the frame above this makes 118 frames, 118 / 60 = 1.97 s, just before the climb ends.
    // Three more make 121 frames, or 2.02 s, just after it.
    rig.tw.frames(117);  // 1.97 s
    EXPECT_TRUE(flagsOf(name).climb);
    EXPECT_FALSE(rig.hudShown());
    rig.tw.frames(3);
    EXPECT_FALSE(flagsOf(name).climb) << "the climb ends at 2 s";
    EXPECT_TRUE(flagsOf(name).forward);
    EXPECT_TRUE(rig.hudShown());
    // Once the climb is over, the stick's vertical axis moves the form along world Y, so pushing
    // it changes height.
    EXPECT_EQ(rig.stick->verticalAction, sb::JoystickAction::TranslateWorld);
    EXPECT_EQ(rig.stick->verticalAxis, sb::JoystickAxis::Y);
    const Vec3 top = form->transform().position();
    // For the robot this is 1 + 120 * 0.2 = 25. One climb step of tolerance allows the end to fall
    // a frame to either side of 2 s.
    EXPECT_NEAR(top.y, 1 + 120 * c.climbStep, c.climbStep + 1e-3) << "120 frames of climbing";

    rig.tw.frames(60);
    EXPECT_NEAR(form->transform().position().y, top.y, 1e-4) << "holds its height";
    EXPECT_NEAR(form->transform().position().x, top.x + 60 * c.forwardStep, 1e-3);

    // Stops the motion ahead without landing: fly mode stays on, and with both flags clear the
    // form keeps its position.
    rig.ctl->off_playertranslate();
    EXPECT_FALSE(flagsOf(name).forward);
    const Vec3 hover = form->transform().position();
    rig.tw.frames(30);
    EXPECT_NEAR(glm::length(form->transform().position() - hover), 0, 1e-5) << "hovers";
    EXPECT_TRUE(RoboTransformControler_QVD1::flymode);

    rig.ctl->onflymode(false);
    EXPECT_FALSE(RoboTransformControler_QVD1::flymode);
    EXPECT_FALSE(anyFlagSet());
    EXPECT_TRUE(rig.hudShown());
    EXPECT_TRUE(rig.groundButtons->activeSelf());
    EXPECT_FALSE(rig.flyButtons->activeSelf());
    // The car and the bike drive with their own controls, so landing hides the joystick for them.
    // The other forms get it back with its vertical axis moving them along their own Z, as on the
    // ground.
    const bool driven = name == "car" || name == "bike";
    EXPECT_EQ(rig.joystick->activeSelf(), !driven);
    if (!driven) {
        EXPECT_EQ(rig.stick->verticalAction, sb::JoystickAction::TranslateLocal);
        EXPECT_EQ(rig.stick->verticalAxis, sb::JoystickAxis::Z);
    }
    if (std::string(c.landCameraOn) != "") {
        EXPECT_EQ(rig.follow->target.get(), camTarget(c.landCameraOn));
        EXPECT_FLOAT_EQ(rig.follow->distance, c.landDistance);
        EXPECT_FLOAT_EQ(rig.follow->height, c.landHeight);
    }
    EXPECT_EQ(rig.carControls->activeSelf(), true);
    EXPECT_EQ(rig.bikeControls->activeSelf(), true);
}

// Only the car and the bike move the camera. The car's camera aims at the horse point both times
// but comes in from 27 to 5.8 on landing, whereas the bike's values are the same in the air and on
// the ground.
INSTANTIATE_TEST_SUITE_P(
    Forms, TakeOff,
    ::testing::Values(TakeOffCase{"robot", 0.001f, 0.2f, "", 0, 0, "", 0, 0},
                      TakeOffCase{"car", 0.8f, 0.2f, "horse", 27, 6, "horse", 5.8f, 2.46f},
                      TakeOffCase{"bike", 0.7f, 0.3f, "form", 22, 8, "form", 22, 8},
                      TakeOffCase{"helicopter", 0.7f, 0.2f, "", 0, 0, "", 0, 0},
                      TakeOffCase{"plane", 1.0f, 0.2f, "", 0, 0, "", 0, 0}));

TEST(Flight, AfterTheClimbTheStickMovesTheFormUpAndDown) {
    PlayerRig rig(5);
    rig.stick->target = rig.robot;
    rig.stick->verticalSpeed = 6;
    rig.ctl->onflymode(true);
    // Waits until just past the climb's end at 2 s; before that the climb would add to the height
    // being measured.
    rig.seconds(2.05);
    const float y = rig.robot->transform().position().y;
    rig.stick->hold({0, 1});
    rig.seconds(1.0);
    // At speed 6 a second of full stick adds 6, and half a second downwards takes 3 back, leaving
    // y + 3. The tolerance covers a frame or two of movement.
    EXPECT_NEAR(rig.robot->transform().position().y, y + 6, 0.2);
    rig.stick->hold({0, -1});
    rig.seconds(0.5);
    EXPECT_NEAR(rig.robot->transform().position().y, y + 3, 0.2);
}

// Landing does not cancel the climb end scheduled at take-off. It still runs 2 s after take-off
// and sets the joystick and the HUD, though it does not bring fly mode back.
TEST(Flight, LandingEarlyLeavesThePendingClimbEnd) {
    PlayerRig rig(5);
    rig.makeCurrent("car");
    rig.ctl->onflymode(true);
    rig.seconds(1.0);
    rig.ctl->onflymode(false);
    EXPECT_FALSE(rig.joystick->activeSelf()) << "the car form drives without the stick";
    rig.dialogs->ClearUI();  // so that the late climb end's ShowUI can be seen
    // Together with the first second this is 1.9 s after take-off, still before the climb end; the
    // next 0.15 s carries the clock to 2.05 s, past it.
    rig.seconds(0.9);
    EXPECT_FALSE(rig.joystick->activeSelf());
    rig.seconds(0.15);
    EXPECT_TRUE(rig.joystick->activeSelf()) << "the climb end still runs at 2 s";
    EXPECT_EQ(rig.stick->verticalAction, sb::JoystickAction::TranslateWorld);
    EXPECT_EQ(rig.stick->verticalAxis, sb::JoystickAxis::Y);
    EXPECT_TRUE(rig.hudShown());
    EXPECT_FALSE(RoboTransformControler_QVD1::flymode);
}

TEST(Flight, TakingOffTwiceEndsTheSecondClimbAtTheFirstsTime) {
    PlayerRig rig(5);
    rig.ctl->onflymode(true);
    rig.seconds(1.0);
    // The second take-off leaves the first climb end pending. That one clears the climb flag 2 s
    // after the first take-off, a second before the new climb would have ended by itself.
    rig.ctl->onflymode(true);
    rig.seconds(1.05);
    EXPECT_FALSE(Roboflycontroler::car_trans_up_check);
    const float y = rig.robot->transform().position().y;
    EXPECT_NEAR(y, 120 * 0.2f, 0.5f) << "two seconds of climbing in all";
}

TEST(Flight, LandingGivesTheFormBackToGravity) {
    PlayerRig rig(5);
    auto& body = rig.robot->add<sb::RigidBody>();
    rig.ctl->onflymode(true);
    // In flight the body is free of gravity but not kinematic, so landing only has to turn gravity
    // on again.
    EXPECT_FALSE(body.useGravity());
    EXPECT_FALSE(body.isKinematic());
    rig.seconds(2.5);
    const float top = rig.robot->transform().position().y;
    rig.ctl->onflymode(false);
    EXPECT_TRUE(body.useGravity());
    EXPECT_FALSE(body.isKinematic());
    rig.seconds(0.5);
    // Free fall at 9.81 covers about 1.2 units in half a second, so a drop of 0.5 is a loose bound
    // that a hovering form still fails.
    EXPECT_LT(rig.robot->transform().position().y, top - 0.5f) << "it falls";
}

TEST(Flight, AChangeOfFormWhileFlyingLandsFirst) {
    PlayerRig rig(5);
    rig.ctl->onflymode(true);
    rig.seconds(0.5);
    rig.ctl->start_transformationto_Obj("helicopter");
    EXPECT_FALSE(RoboTransformControler_QVD1::flymode);
    EXPECT_FALSE(anyFlagSet());
    EXPECT_TRUE(rig.groundButtons->activeSelf());
    EXPECT_FALSE(rig.flyButtons->activeSelf());
    // Read straight after the call, because the change of form takes time and the new form's
    // height is checked against this value once it is over.
    const float y = rig.ctl->resetpositon.y;
    rig.seconds(3);
    EXPECT_EQ(rig.activeForm(), rig.helicopter);
    EXPECT_NEAR(rig.helicopter->transform().position().y, y + 24, 1e-3);
    EXPECT_FALSE(RoboTransformControler_QVD1::flymode);
}

TEST(Flight, APauseHoldsTheFlight) {
    PlayerRig rig(5);
    rig.makeCurrent("plane");
    rig.ctl->onflymode(true);
    rig.seconds(0.5);
    rig.tw->setTimeScale(0);
    // Lets one frame pass at time scale 0 before taking the position, so that the comparison
    // starts with the flight already stopped.
    rig.frame();
    const Vec3 at = rig.plane->transform().position();
    // Five seconds is well beyond the 2 s climb. The climb flag being still set afterwards shows
    // that the climb end counts scaled time, as the movement does.
    rig.seconds(5);
    EXPECT_NEAR(glm::length(rig.plane->transform().position() - at), 0, 1e-5);
    EXPECT_TRUE(PlaneControler::plane_trans_up_check) << "the climb end waits too";
    rig.tw->setTimeScale(1);
    // Only one second of scaled time has passed by now, so the plane is still climbing and must be
    // higher than before.
    rig.seconds(0.5);
    EXPECT_GT(rig.plane->transform().position().y, at.y);
}

TEST(Flight, FlagsLeftFromAnEarlierSceneAreClearedAtTheFirstRun) {
    // The flags are static and outlive a scene, so they are set before the rig exists. Left
    // uncleared, they would lift the robot by 60 * 0.2 = 12 units in the second that follows.
    Roboflycontroler::car_trans_check = true;
    Roboflycontroler::car_trans_up_check = true;
    PlayerRig rig(5);
    EXPECT_FALSE(Roboflycontroler::car_trans_check);
    EXPECT_FALSE(Roboflycontroler::car_trans_up_check);
    rig.seconds(1);
    EXPECT_NEAR(rig.robot->transform().position().y, 0, 1e-5);
}

// Taking off switches the car form's driving off; nothing else would ever switch it on again.
TEST(Flight, TheCarDrivesAgainAfterLanding) {
    PlayerRig rig(5);
    rig.makeCurrent("car");
    ASSERT_TRUE(rig.carDrive->enabled());
    rig.ctl->onflymode(true);
    EXPECT_FALSE(rig.carDrive->enabled());
    rig.seconds(3);
    rig.ctl->onflymode(false);
    EXPECT_TRUE(rig.carDrive->enabled());

    // Also when the landing is the first step of a change of form, and on the way back.
    rig.ctl->onflymode(true);
    // The form is still flying here, so the change has to land it first, and that landing must
    // enable the driving as a direct one does.
    rig.ctl->start_transformationto_Obj("robot");
    EXPECT_TRUE(rig.carDrive->enabled());
    rig.seconds(4);
    rig.ctl->start_transformationto_Obj("car");
    rig.seconds(3);
    // Confirms that the change back has finished; otherwise the enabled check could pass while
    // another form is active.
    ASSERT_EQ(rig.activeForm(), rig.car);
    EXPECT_TRUE(rig.carDrive->enabled());
}

// The flight controller is chosen by the form object's name. Without a match no flag is set and no
// climb end is scheduled, so the HUD hidden at take-off stays hidden until landing shows it.
TEST(Flight, AFormWithAnUnknownNameGetsOnlyTheGeneralSteps) {
    PlayerRig rig(5);
    rig.robot->setName("walker");
    rig.ctl->onflymode(true);
    EXPECT_TRUE(RoboTransformControler_QVD1::flymode);
    EXPECT_FALSE(anyFlagSet());
    rig.seconds(3);
    EXPECT_FALSE(rig.hudShown()) << "no climb end comes to show the HUD";
    rig.ctl->onflymode(false);
    EXPECT_TRUE(rig.hudShown());
}

}  // namespace
