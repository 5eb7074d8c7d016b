// The follow camera turned by the player: drags on the camera-drag area and the right stick
// orbit it around its target, the invert setting, the swing back after a short idle, and
// buildings that pull it in.
#include <gtest/gtest.h>

#include <cmath>

#include "cameras/SmoothFollow_QVD1.h"
#include "menus/GameSettings.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/math/Math.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/store/Prefs.h"
#include "player/RoboTransformControler_QVD1.h"
#include "support/TestWorld.h"

namespace {

using sb::Vec2;
using sb::Vec3;
namespace math = sb::math;

constexpr uint32_t kBuildings = 1u << 8;

// The camera's heading around the target: 0 straight behind it, positive to its right.
float orbitAngle(const Vec3& camera, const Vec3& target, float targetHeading) {
    const float fromBehind = std::atan2(target.x - camera.x, target.z - camera.z) * math::kRad2Deg;
    return math::deltaAngle(targetHeading, fromBehind);
}

float elevation(const Vec3& camera, const Vec3& target) {
    const float across = std::hypot(camera.x - target.x, camera.z - target.z);
    return std::atan2(camera.y - target.y, across) * math::kRad2Deg;
}

struct FollowTurn : ::testing::Test {
    sb::test::TestWorld tw;
    sb::Input& input = sb::Input::of(tw.world());
    RoboTransformControler_QVD1& controls =
        tw.object("controls").add<RoboTransformControler_QVD1>();
    sb::SceneObject& robot = tw.object("robot");
    sb::SceneObject& camObj = tw.object("Main Camera");
    SmoothFollow_QVD1& cam = camObj.add<SmoothFollow_QVD1>();
    // A second follow camera on the same target that no drag may turn: where the three values
    // alone put a camera.
    sb::SceneObject& twinObj = tw.object("twin");
    SmoothFollow_QVD1& twin = twinObj.add<SmoothFollow_QVD1>();

    void SetUp() override {
        sb::Prefs::install(nullptr);
        robot.transform().setPosition({10, 3, 5});
        robot.transform().setEulerAngles({0, 30, 0});
        for (SmoothFollow_QVD1* c : {&cam, &twin}) {
            c->CameraSwitch(&robot, 20, 5);
            c->transform().setPosition({10, 8, -15});
        }
        twin.dragSpeed = 0;
        twin.stickSpeed = 0;
        tw.seconds(2);
    }
    void TearDown() override { sb::Prefs::install(nullptr); }

    // A mouse drag that starts on the camera-drag area and moves by `delta` pixels.
    void mouseDrag(Vec2 delta, bool release = true) {
        const Vec2 from{600, 300};
        input.injectPointerDown(0, from);
        controls.on_down();  // the drag area's button, pressed by that touch
        tw.frame();
        input.injectPointerMove(from + delta);
        tw.frame();
        if (release) {
            input.injectPointerUp(0, from + delta);
            controls.on_up();
            tw.frame();
        }
    }
    float angle() const {
        return orbitAngle(camObj.transform().position(), robot.transform().position(), 30);
    }
};

TEST_F(FollowTurn, UntouchedItSitsExactlyWhereTheThreeValuesPutIt) {
    tw.seconds(1);
    EXPECT_EQ(camObj.transform().position(), twinObj.transform().position());
    EXPECT_EQ(cam.dragYaw, 0);
    // A mouse drag anywhere but on the camera-drag area turns nothing.
    input.injectPointerDown(0, {100, 100});
    tw.frame();
    input.injectPointerMove({400, 250});
    tw.frames(3);
    input.injectPointerUp(0, {400, 250});
    tw.frame();
    EXPECT_EQ(cam.dragYaw, 0);
    EXPECT_EQ(cam.dragPitch, 0);
    EXPECT_EQ(camObj.transform().position(), twinObj.transform().position());
}

TEST_F(FollowTurn, ADragOnTheCameraAreaOrbitsAroundTheTargetAndInvertTurnsItTheOtherWay) {
    mouseDrag({100, 0});  // 100 px at 0.3 degrees a pixel
    EXPECT_NEAR(cam.dragYaw, 30, 1e-3);
    tw.frames(5);
    EXPECT_NEAR(angle(), 30, 0.5f) << "the view turned 30 degrees right, still 20 m away";
    const Vec3 p = camObj.transform().position();
    EXPECT_NEAR(std::hypot(p.x - 10, p.z - 5), 20, 0.05f);
    EXPECT_NEAR(math::length(twinObj.transform().position() - p),
                2 * 20 * std::sin(15 * math::kDeg2Rad), 0.3f);

    sb::Prefs::SetInt(GameSettings::kInvertDrag, 1);
    cam.dragYaw = 0;
    mouseDrag({100, 0});
    EXPECT_NEAR(cam.dragYaw, -30, 1e-3);
    tw.frames(5);
    EXPECT_NEAR(angle(), -30, 0.5f);
}

TEST_F(FollowTurn, OnlyTheFingerThatPressedTheCameraAreaTurnsIt) {
    // The left thumb is on the driving pads first; the right finger presses the drag area.
    input.injectTouchDown(1, {80, 650});
    tw.frame();
    input.injectTouchDown(2, {640, 360});
    controls.on_down();
    tw.frame();
    input.injectTouchMove(1, {280, 650});  // the thumb slides 200 px
    input.injectTouchMove(2, {690, 360});  // the drag 50 px
    tw.frame();
    EXPECT_NEAR(cam.dragYaw, 15, 1e-3);
    input.injectTouchUp(2, {690, 360});
    controls.on_up();
    tw.frame();
    input.injectTouchMove(1, {80, 650});
    tw.frame();
    EXPECT_NEAR(cam.dragYaw, 15, 1e-3) << "the thumb alone turns nothing";
}

TEST_F(FollowTurn, AfterAShortIdleItSwingsBackExactlyBehindTheTarget) {
    mouseDrag({-150, 0}, false);
    tw.seconds(3);  // a finger held still keeps the view
    EXPECT_NEAR(cam.dragYaw, -45, 1e-3);
    input.injectPointerUp(0, {450, 300});
    controls.on_up();
    tw.seconds(1);  // let go: still turned for a moment
    EXPECT_NEAR(cam.dragYaw, -45, 1e-3);
    tw.seconds(1);
    EXPECT_GT(cam.dragYaw, -40) << "swinging back";
    EXPECT_LT(cam.dragYaw, 0);
    tw.seconds(4);
    EXPECT_EQ(cam.dragYaw, 0);
    EXPECT_NEAR(math::length(camObj.transform().position() - twinObj.transform().position()), 0,
                1e-3);
}

TEST_F(FollowTurn, VerticalDragsTiltWithinTheElevationLimits) {
    const float base = std::atan2(5.0f, 20.0f) * math::kRad2Deg;  // about 14 degrees
    mouseDrag({0, 60});  // drag down: look down from higher up
    EXPECT_NEAR(cam.dragPitch, 18, 1e-3);
    tw.seconds(1);
    const Vec3 p = camObj.transform().position();
    EXPECT_NEAR(math::length(p - robot.transform().position()), std::hypot(20.0f, 5.0f), 0.3f)
        << "the same reach, tilted";
    EXPECT_GT(elevation(p, robot.transform().position()), base + 10);
    mouseDrag({0, 2000});
    EXPECT_NEAR(base + cam.dragPitch, cam.maxElevation, 1e-3);
    mouseDrag({0, -4000});
    EXPECT_NEAR(base + cam.dragPitch, cam.minElevation, 1e-3);
}

TEST_F(FollowTurn, TheRightStickTurnsItAndHoldsItWhileDeflected) {
    input.injectGamepadConnected(0);
    input.injectGamepadAxis(0, sb::GamepadAxis::RightX, 1);
    tw.seconds(0.5);
    EXPECT_NEAR(cam.dragYaw, 60, 3) << "120 degrees a second";
    tw.seconds(2);  // held over the return delay: it keeps turning, never swings back
    EXPECT_NEAR(cam.dragYaw, 300 - 360, 5) << "past half a turn it reads the short way round";
    input.injectGamepadAxis(0, sb::GamepadAxis::RightX, 0.1f);  // inside the dead zone
    const float held = cam.dragYaw;
    tw.frames(10);
    EXPECT_EQ(cam.dragYaw, held);
    tw.seconds(6);
    EXPECT_EQ(cam.dragYaw, 0);
}

TEST_F(FollowTurn, NothingTurnsWhileTheGameIsHeld) {
    tw->setTimeScale(0);
    input.injectGamepadConnected(0);
    input.injectGamepadAxis(0, sb::GamepadAxis::RightX, 1);
    mouseDrag({200, 0});
    tw.seconds(1);
    EXPECT_EQ(cam.dragYaw, 0);
}

TEST_F(FollowTurn, ABuildingBetweenTargetAndCameraPullsItInUntilTheViewIsClear) {
    cam.collisionMask = kBuildings;
    tw.seconds(1);
    EXPECT_EQ(camObj.transform().position(), twinObj.transform().position())
        << "nothing in the way: the mask changes nothing";
    // A wall across the line of sight, 8 m behind the target.
    sb::SceneObject& wall = tw.object("wall");
    wall.setLayer(8);
    const Vec3 target = robot.transform().position();
    const Vec3 behind = math::normalizeOrZero(twinObj.transform().position() - target);
    wall.transform().setPosition(target + behind * 8.0f);
    wall.transform().setRotation(math::lookRotation(behind));
    wall.transform().setLocalScale({30, 30, 1});
    wall.add<sb::BoxCollider>();
    tw.frame();
    const float pulled = math::length(camObj.transform().position() - target);
    EXPECT_LT(pulled, 7.5f - cam.collisionRadius + 0.05f) << "in front of the wall at once";
    EXPECT_GT(pulled, 6.0f);
    EXPECT_TRUE(sb::PhysicsWorld::of(tw.world())
                    .overlapSphere(camObj.transform().position(), 0.3f, kBuildings)
                    .empty())
        << "the lens is not inside the wall";
    tw.seconds(2);
    EXPECT_NEAR(math::length(camObj.transform().position() - target), pulled, 0.05f);
    // The wall on another layer does not count.
    wall.setLayer(0);
    tw.frame();
    const float easing = math::length(camObj.transform().position() - target);
    EXPECT_GT(easing, pulled + 0.1f) << "on its way back out";
    EXPECT_LT(easing, 19) << "smoothly, not in one jump";
    tw.seconds(4);
    EXPECT_NEAR(math::length(camObj.transform().position() - twinObj.transform().position()), 0,
                1e-3);
}

}  // namespace
