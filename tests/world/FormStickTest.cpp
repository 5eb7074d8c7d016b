/*
 * Checks that the stick's target follows the controller's current form, and that sideways
 * deflection turns that form in proportion to deflection and game time. Each test builds its own
 * StickRig, adds a controller where it needs one, then runs frames and reads the target or the
 * transforms back.
 */
#include <gtest/gtest.h>

#include "platform/packages/joystick/VirtualJoystick.h"
#include "player/RoboTransformControler_QVD1.h"
#include "support/TestWorld.h"
#include "world/FormStick.h"

using namespace sb;

namespace {

// The world is declared first because the references after it are initialised from objects it
// creates.
struct StickRig {
    test::TestWorld tw;
    SceneObject& robot = tw.object("robot");
    SceneObject& helicopter = tw.object("helicopter");
    SceneObject& stickObj = tw.object("p_joystick");
    FormStick& follow = stickObj.add<FormStick>();
    VirtualJoystick& stick = stickObj.add<VirtualJoystick>();

    StickRig() {
        helicopter.transform().setPosition({0, 24, 0});
        helicopter.setActive(false);
        stick.target = &robot;
        stick.setVertical(JoystickAction::TranslateWorld, JoystickAxis::Y);
        stick.verticalSpeed = 6;
    }
};

}  // namespace

TEST(FormStick, TheStickMovesTheFormBeingPlayed) {
    StickRig rig;
    auto& ctl = rig.tw.object("controls").add<RoboTransformControler_QVD1>();
    ctl.players = {&rig.robot, &rig.helicopter};
    rig.tw.frame();
    EXPECT_EQ(rig.stick.target.get(), &rig.robot);

    // The helicopter takes over, as a finished transformation leaves it.
    rig.robot.setActive(false);
    rig.helicopter.setActive(true);
    // Assigned directly, so the switch is tested without playing a transformation.
    ctl.current_obj = &rig.helicopter;
    rig.stick.hold({0, 1});
    rig.tw.seconds(1.0);
    EXPECT_EQ(rig.stick.target.get(), &rig.helicopter);
    // Full deflection from the starting height: 24 + 6 * 1 s = 30.
    EXPECT_NEAR(rig.helicopter.transform().position().y, 30, 0.2) << "climbed 6 per second";
    EXPECT_NEAR(rig.robot.transform().position().y, 0, 1e-4);
}

TEST(FormStick, WithoutAControllerTheSceneTargetStays) {
    StickRig rig;
    rig.tw.frames(3);
    EXPECT_EQ(rig.stick.target.get(), &rig.robot);
}

TEST(FormStick, TheHorizontalAxisTurnsTheFormWhileHeldAndNotWhilePaused) {
    StickRig rig;
    rig.follow.turnSpeed = 90;
    auto& ctl = rig.tw.object("controls").add<RoboTransformControler_QVD1>();
    ctl.players = {&rig.robot, &rig.helicopter};
    rig.tw.frame();

    rig.stick.hold({0.5f, 0});
    rig.tw.seconds(1.0);
    // 90 degrees per second * 0.5 * 1 s = 45.
    EXPECT_NEAR(rig.robot.transform().eulerAngles().y, 45, 1.5) << "half deflection, 1 s";

    rig.stick.release();
    rig.tw.seconds(0.5);
    EXPECT_NEAR(rig.robot.transform().eulerAngles().y, 45, 1.5) << "released: no turn";

    // This hold lasts through the pause, so turning resumes with the time scale and needs no
    // second hold.
    rig.stick.hold({-1, 0});
    rig.tw->setTimeScale(0);
    rig.tw.seconds(1.0);
    EXPECT_NEAR(rig.robot.transform().eulerAngles().y, 45, 1.5) << "paused: no turn";
    rig.tw->setTimeScale(1);
    rig.tw.seconds(0.25);
    // The paused second adds nothing: 45 - 90 * 0.25 = 22.5.
    EXPECT_NEAR(rig.robot.transform().eulerAngles().y, 22.5, 1.5) << "full left, 0.25 s";
}
