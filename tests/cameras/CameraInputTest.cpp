// Cameras driven by the player's input: orbit drags on the camera area, the turntable, the
// motorbike camera's keys.
#include <gtest/gtest.h>

#include "cameras/BikeCamera_QVD1.h"
#include "cameras/CameraMove.h"
#include "cameras/ob.h"
#include "platform/input/Input.h"
#include "platform/math/Math.h"
#include "platform/packages/vehicles/MotorbikeController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "player/RoboTransformControler_QVD1.h"
#include "support/TestWorld.h"

namespace {

using sb::Vec2;
using sb::Vec3;
namespace math = sb::math;

// The drag goes through the injected input, while on_down and on_up of the player's controls stand
// for pressing and releasing the camera area. A drag counts only when both are present.
struct OrbitDrags : ::testing::Test {
    sb::test::TestWorld tw;
    sb::Input& input = sb::Input::of(tw.world());
    sb::SceneObject& player = tw.object("player");
    RoboTransformControler_QVD1& controls =
        tw.object("controls").add<RoboTransformControler_QVD1>();
    ob& orbit = tw.object("orbit").add<ob>();

    void SetUp() override {
        player.setTag("Player");
        tw.frame();
    }
    // One frame of a mouse drag of `dx` pixels to the right with the button held.
    float dragYaw(float dx) {
        // The press gets a frame of its own before the yaw is noted, so the result holds just the
        // turn made in the frame of the move.
        input.injectPointerDown(0, {100, 100});
        tw.frame();
        const float before = orbit.rotationYAxis;
        input.injectPointerMove({100 + dx, 100});
        tw.frame();
        const float turned = orbit.rotationYAxis - before;
        input.injectPointerUp(0, {100 + dx, 100});
        tw.frame();
        // Clears what is left of the turn velocity, which would otherwise run on into the next
        // call and be counted as part of its drag.
        orbit.velocityX = 0;
        return turned;
    }
};

TEST_F(OrbitDrags, DragTurnsOnlyWhileTheCameraAreaIsTouched) {
    EXPECT_FLOAT_EQ(dragYaw(40), 0);
    controls.on_down();
    // 40 px * 0.25 * xSpeed 1 * 0.05 = 0.5 degree of turn velocity.
    EXPECT_NEAR(dragYaw(40), 0.5f, 1e-4);
    controls.on_up();
    EXPECT_FLOAT_EQ(dragYaw(40), 0);
}

TEST_F(OrbitDrags, AutoRotationRunsWhileDragsAreIgnored) {
    orbit.autoRotateOn = true;
    orbit.autoRotateSpeed = 3;
    // By the sum in the test above, 400 px would be worth 400 * 0.25 * 1 * 0.05 = 5 degrees, so a
    // turn below 0.1 can hold none of it.
    const float turned = dragYaw(400);
    EXPECT_GT(turned, 0);
    EXPECT_LT(turned, 0.1f);  // the auto turn only, not the drag's
}

TEST_F(OrbitDrags, WithoutThePlayerControllerDragsAreIgnored) {
    tw->destroy(controls.object());
    tw.frame();
    // The static instance has to read as empty once its object is destroyed. The orbit camera then
    // treats a drag as it does one off the camera area.
    EXPECT_FALSE(RoboTransformControler_QVD1::instance);
    EXPECT_FLOAT_EQ(dragYaw(40), 0);
}

TEST(Turntable, OneFingerDragTurnsFasterTwoFingersDriftBackToIdle) {
    sb::test::TestWorld tw;
    sb::Input& input = sb::Input::of(tw.world());
    auto& root = tw.object("vehicle");
    root.transform().setPosition({0, 0, 0});
    auto& camObj = tw.object("cam");
    camObj.transform().setPosition({0, 2, -6});
    auto& turn = camObj.add<CameraMove>();
    turn.vehicleRoot = &root;
    // The root stands at the origin, so the length of the camera's position is its distance:
    // sqrt(2 * 2 + 6 * 6), about 6.32. The turntable may move the camera round but must keep this
    // value.
    const float radius = math::length(camObj.transform().position());

    // Idle: settles towards 5 * 0.02 = 0.1 degree per frame.
    tw.seconds(5);
    // x is the turn in degrees per frame and is eased towards its goal, hence the five seconds of
    // settling and the tolerance.
    EXPECT_NEAR(turn.x, 0.1f, 1e-3);
    EXPECT_NEAR(math::length(camObj.transform().position()), radius, 1e-3);

    // One finger dragging right, clamped to 2 px: towards 10 degrees per frame.
    Vec2 at{100, 100};
    input.injectTouchDown(1, at);
    tw.frame();
    for (int i = 0; i < 120; ++i) {
        // Each step is 30 px, far over the clamp, so the goal is 5 * 2 = 10 and not 150. The 120
        // frames give the easing time to get there.
        at.x += 30;
        input.injectTouchMove(1, at);
        tw.frame();
    }
    EXPECT_NEAR(turn.x, 10.0f, 0.05f);
    // Held still: the turn keeps its value.
    tw.frames(10);
    EXPECT_NEAR(turn.x, 10.0f, 0.05f);

    // A second finger: back to the idle turn.
    input.injectTouchDown(2, {300, 300});
    // The first finger is still down here, so it is the number of touches that ends the drag, not
    // a release.
    tw.seconds(5);
    EXPECT_NEAR(turn.x, 0.1f, 1e-2);
    EXPECT_NEAR(math::length(camObj.transform().position()), radius, 1e-3);
}

TEST(Turntable, WithoutAVehicleRootItDoesNotTurn) {
    sb::test::TestWorld tw;
    auto& camObj = tw.object("cam");
    camObj.transform().setPosition({0, 2, -6});
    auto& turn = camObj.add<CameraMove>();
    tw.seconds(1);
    // The turn value is still eased towards idle without a root; only moving the camera is left
    // out, so its position stays exactly the same.
    EXPECT_GT(turn.x, 0);
    EXPECT_EQ(camObj.transform().position(), Vec3(0, 2, -6));
}

struct BikeKeys : ::testing::Test {
    // One frame is one physics step long, so a force applied in a single frame acts for exactly
    // 1/50 s; the reset test below counts on that.
    sb::test::TestWorld tw{sb::Time::kPhysicsStep};
    sb::Input& input = sb::Input::of(tw.world());
    sb::SceneObject& bikeObj = tw.object("bike");
    sb::MotorbikeController& bike = bikeObj.add<sb::MotorbikeController>();
    sb::SceneObject& camObj = tw.object("Main Camera");
    sb::Camera& lens = camObj.add<sb::Camera>();
    BikeCamera_QVD1* cam = nullptr;

    void SetUp() override {
        // The test plays the bike: its controller stays off so the values set here hold.
        bike.setEnabled(false);
        for (const char* name : {"v1", "v2", "v3"})
            bike.cameraViews.push_back(&tw.object(name));
        cam = &camObj.add<BikeCamera_QVD1>();
        cam->target = &bikeObj;
        // Lets the camera take over the controller and the three views, so the first key press
        // already has a list to step through.
        tw.frame();
    }
    // The key is down for one frame and up for the next, so repeated calls count as separate
    // presses. A press therefore costs two frames, which matters to the checks on timers.
    void press(sb::Key key) {
        input.injectKeyDown(key);
        tw.frame();
        input.injectKeyUp(key);
        tw.frame();
    }
};

TEST_F(BikeKeys, FourCPressesWithThreeViewsReturnToFollow) {
    for (int expected : {1, 2, 3, 0}) {
        press(sb::Key::C);
        EXPECT_EQ(cam->Switch, expected);
    }
}

TEST_F(BikeKeys, KeysCountOnlyWhileTheViewButtonCouldBePressed) {
    sb::SceneObject& canvas = tw.object("Canvas");
    canvas.add<sb::Canvas>();
    sb::SceneObject& viewObj = tw.object("View", &canvas);
    viewObj.add<sb::UiRect>().place(Vec2(0), Vec2(20, 20), Vec2(80, 40), Vec2(0));
    viewObj.add<sb::Image>();
    cam->viewButton = &viewObj.add<sb::Button>();
    // Created after the view button under the same canvas, and at 2000 by 2000 large enough to
    // cover it completely.
    sb::SceneObject& dialog = tw.object("PauseDialog", &canvas);  // drawn over the view button
    dialog.add<sb::UiRect>().place(Vec2(0), Vec2(0), Vec2(2000, 2000), Vec2(0));
    dialog.add<sb::Image>();
    tw.frame();
    struct Case {
        const char* what;
        bool dialogShown, buttonShown;
        // A running total, not a count for the row: the camera is never reset between rows, so
        // their order matters. A blocked press repeats the number of the row before.
        int switchAfter;
    };
    const Case cases[] = {
        {"behind a dialog", true, true, 0},
        {"in reach", false, true, 1},
        {"hidden button", false, false, 1},
        {"in reach again", false, true, 2},
    };
    for (const Case& c : cases) {
        dialog.setActive(c.dialogShown);
        viewObj.setActive(c.buttonShown);
        // The new visibility gets a frame to take effect before the key arrives.
        tw.frame();
        press(sb::Key::C);
        EXPECT_EQ(cam->Switch, c.switchAfter) << c.what;
    }
    // A button that was set and then destroyed differs from one never set: the other tests here
    // assign none and their keys work, but a destroyed one blocks them.
    tw->destroy(viewObj);
    tw.frame();
    press(sb::Key::C);
    EXPECT_EQ(cam->Switch, 2) << "a view button that is gone counts as out of reach";
}

TEST_F(BikeKeys, FieldOfViewWidensWithSpeed) {
    for (auto [speed, fov] : {std::pair{0.0f, 60.0f}, {150.0f, 75.0f}, {300.0f, 90.0f}}) {
        bike.speed = speed;
        // A single frame is enough, so the lens takes the value directly without easing.
        tw.frame();
        EXPECT_FLOAT_EQ(lens.fieldOfView, fov) << speed;
    }
}

TEST_F(BikeKeys, GTwiceWithinTwoSecondsResetsOnce) {
    auto& body = bikeObj.add<sb::RigidBody>();
    body.setMass(1000);
    // With gravity off, the reset's push is the only thing that changes the vertical speed, so the
    // velocity can be compared before and after.
    body.setUseGravity(false);
    bikeObj.transform().setEulerAngles({0, 0, 80});  // lying on its side
    tw.frame();
    press(sb::Key::G);
    // The timer starts at 2 seconds and has lost at most the two frames of the press, 0.04 s.
    EXPECT_GT(cam->restTime, 1.9f);
    const float up = body.velocity().y;
    // 500000 N over one 1/50 s step on 1000 kg.
    EXPECT_NEAR(up, 10, 0.1f);
    EXPECT_NEAR(bikeObj.transform().eulerAngles().z, 0, 0.5f);
    tw.seconds(0.5);
    press(sb::Key::G);
    // The second press falls inside the wait and adds no speed. The timer check after it shows
    // that such a press does not start the wait afresh either.
    EXPECT_NEAR(body.velocity().y, up, 1e-3);
    EXPECT_LT(cam->restTime, 1.6f);
    tw.seconds(2);
    // Compared exactly: the timer stops at zero and does not run on below it.
    EXPECT_EQ(cam->restTime, 0);
    press(sb::Key::G);
    // The push adds to the speed the body still has, so the second accepted reset brings it to
    // about 20.
    EXPECT_NEAR(body.velocity().y, 2 * up, 0.1f);
}

TEST_F(BikeKeys, AWallOnAMaskedLayerPullsTheCameraIn) {
    auto& wall = tw.object("wall");
    wall.setLayer(3);
    wall.transform().setPosition({0, 1, -3});
    wall.transform().setLocalScale({10, 10, 0.2f});
    wall.add<sb::BoxCollider>();
    // Time for the damped follow to settle, so that the distance measured next is the final one.
    tw.seconds(2);
    // Without the wall's layer in the mask, the full distance.
    EXPECT_NEAR(math::length(camObj.transform().position() - Vec3(0, 1, 0)), 5, 1e-2);
    // The mask holds one bit per layer, so this selects layer 3, the wall's, and nothing else.
    cam->lineOfSightMask = 1u << 3;
    tw.frames(5);
    const float d = math::length(camObj.transform().position() - Vec3(0, 1, 0));
    // The wall is 0.2 thick around z = -3, so its near face is at -2.9. Along a line tilted by 20
    // degrees that is 2.9 / cos 20, about 3.09 from the pivot.
    EXPECT_LT(d, 3.2f);
    EXPECT_GT(d, 2.5f);
    // The wall is behind the pivot and this direction points ahead, so the full view distance
    // comes back.
    EXPECT_FLOAT_EQ(cam->AdjustLineOfSight({0, 1, 0}, {0, 0, 1}), 5);  // nothing that way
}

TEST_F(BikeKeys, AFixedViewBehindAWallIsBroughtInFrontOfIt) {
    // The list is already filled because SetUp ran a frame; the first entry is the view that one
    // press of C selects.
    sb::SceneObject& view = *cam->cameraSwitchView[0];
    view.transform().setPosition({0, 1, -6});  // 6 behind the pivot (0, 1, 0)
    auto& wall = tw.object("wall");
    wall.setLayer(3);
    wall.transform().setPosition({0, 1, -3});
    wall.transform().setLocalScale({10, 10, 0.2f});
    wall.add<sb::BoxCollider>();
    press(sb::Key::C);
    tw.frame();
    // The wall stands between pivot and view, but its layer is not yet in the mask, so the camera
    // goes to the view's exact position.
    EXPECT_EQ(camObj.transform().position(), Vec3(0, 1, -6)) << "not a wall of the mask";
    cam->lineOfSightMask = 1u << 3;
    tw.frame();
    const Vec3 at = camObj.transform().position();
    // The near face is at z = -2.9. A greater z is on the pivot's side of it, and the next bound
    // keeps the camera within 0.4 of the wall.
    EXPECT_GT(at.z, -2.9f) << "on the bike's side of the wall";
    EXPECT_LT(at.z, -2.5f);
    // The camera is moved along the line between pivot and view, which has x = 0 throughout, so it
    // must not slip sideways.
    EXPECT_NEAR(at.x, 0, 1e-4);
}

}  // namespace
