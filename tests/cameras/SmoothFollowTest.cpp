// The follow camera: where it sits relative to its target, its presets, and a missing target.
#include <gtest/gtest.h>

#include <cmath>

#include "cameras/SmoothFollow_QVD1.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"
#include "support/TestWorld.h"

namespace {

using sb::Vec3;
namespace math = sb::math;

// Leaves height out, because the camera eases its height separately from the distance it keeps on
// the ground plane.
float horizontalDistance(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The camera starts at the origin without a target and does nothing until a test calls
// CameraSwitch or a preset. The world comes first because the other members are made from it.
struct FollowFixture : ::testing::Test {
    sb::test::TestWorld tw;
    sb::SceneObject& camObj = tw.object("Main Camera");
    SmoothFollow_QVD1& cam = camObj.add<SmoothFollow_QVD1>();
    sb::SceneObject& robot = tw.object("robot");

    void SetUp() override {
        robot.transform().setPosition({10, 3, 5});
        robot.transform().setEulerAngles({0, 30, 0});
    }
};

// The wanted height is 3 + 7 = 10 and the camera starts at 0. The first frame closes 5 % of that,
// about 0.5; after 21 frames it is near 10 * (1 - 0.95^21) = 6.6, still short of 10.
TEST_F(FollowFixture, CameraSwitchSettlesBehindTargetAndApproachesHeight) {
    cam.CameraSwitch(&robot, 41.12f, 7);
    EXPECT_EQ(cam.target.get(), &robot);
    EXPECT_FLOAT_EQ(cam.distance, 41.12f);
    EXPECT_FLOAT_EQ(cam.height, 7);

    // Height closes 5 % of its gap per frame at 60 fps: it rises towards 3 + 7 without a jump.
    tw.frame();
    const float firstHeight = camObj.transform().position().y;
    EXPECT_GT(firstHeight, 0.0f);
    EXPECT_LT(firstHeight, 1.0f);
    tw.frames(20);
    const float laterHeight = camObj.transform().position().y;
    EXPECT_GT(laterHeight, firstHeight);
    EXPECT_LT(laterHeight, 10.0f);

    // Five more seconds are 300 frames, which shrinks the remaining height gap far below the 1e-3
    // tolerance.
    tw.seconds(5);
    const Vec3 camPos = camObj.transform().position();
    const Vec3 targetPos = robot.transform().position();
    EXPECT_NEAR(horizontalDistance(camPos, targetPos), 41.12f, 1e-3);
    EXPECT_NEAR(camPos.y, 10.0f, 1e-3);
    // Behind: along the target's backward direction, looking at it.
    const Vec3 expected = targetPos - math::euler(0, 30, 0) * math::kForward * 41.12f;
    EXPECT_NEAR(camPos.x, expected.x, 1e-2);
    EXPECT_NEAR(camPos.z, expected.z, 1e-2);
    const Vec3 toTarget = math::normalizeOrZero(targetPos - camPos);
    // The view has to tilt down to the target itself. A level view from 7 above and 41.12 away
    // would give a dot product of only about 0.986.
    EXPECT_GT(glm::dot(camObj.transform().forward(), toTarget), 0.9999f);
}

TEST_F(FollowFixture, YawClosesMostOfTheGapEachFrameAt60AndSnapsAt50) {
    cam.CameraSwitch(&robot, 5, 2);
    tw.frame();
    // 50 / 60 of the 30 degree gap in one frame; the camera then looks along that heading.
    EXPECT_NEAR(camObj.transform().eulerAngles().y, 25.0f, 1e-2);
    // A second world is needed because the frame time is fixed when a world is made. At 1/50 s the
    // damping of 50 gives a factor of 50 / 50 = 1, so the whole 120 degree turn is closed in one
    // frame.
    sb::test::TestWorld slow(1.0f / 50.0f);
    auto& c2 = slow.object("cam");
    auto& follow = c2.add<SmoothFollow_QVD1>();
    auto& t2 = slow.object("t");
    t2.transform().setEulerAngles({0, 120, 0});
    follow.CameraSwitch(&t2, 5, 0);
    slow.frame();
    // The target stands at the origin, so the offset behind it is already the expected position.
    const Vec3 expected = -(math::euler(0, 120, 0) * math::kForward * 5.0f);
    EXPECT_NEAR(c2.transform().position().x, expected.x, 1e-3);
    EXPECT_NEAR(c2.transform().position().z, expected.z, 1e-3);
}

// X is added to the target's heading: 30 + 180 = 210, and behind that heading is in front of the
// robot.
TEST_F(FollowFixture, YawOffset180PutsTheCameraInFrontLookingBack) {
    cam.X = 180;
    cam.CameraSwitch(&robot, 6, 1);
    tw.seconds(3);
    const Vec3 camPos = camObj.transform().position();
    const Vec3 targetPos = robot.transform().position();
    const Vec3 ahead = targetPos + robot.transform().forward() * 6.0f;
    EXPECT_NEAR(camPos.x, ahead.x, 1e-2);
    EXPECT_NEAR(camPos.z, ahead.z, 1e-2);
    // The camera looks slightly down from 1 above and 6 away, so the dot product settles near
    // -0.986 and not at -1.
    EXPECT_LT(glm::dot(camObj.transform().forward(), robot.transform().forward()), -0.9f);
}

TEST_F(FollowFixture, FollowsAMovingTargetInTheSameFrame) {
    // A form that moves in its frame step: the camera, moving after the frame, keeps up.
    struct Mover : sb::Behaviour {
        void onFrame() override { transform().translate({0, 0, 1}, sb::Space::World); }
    };
    robot.add<Mover>();
    // Had the camera moved before the target, it would trail by one unit along z and the ground
    // distance would read about 4.9, not 4.
    cam.CameraSwitch(&robot, 4, 0);
    tw.seconds(2);
    const Vec3 before = robot.transform().position();
    tw.frame();
    const Vec3 after = robot.transform().position();
    // Without this check a target that never moved would pass the distance test as well.
    ASSERT_NE(before.z, after.z);
    EXPECT_NEAR(horizontalDistance(camObj.transform().position(), after), 4.0f, 1e-2);
}

TEST_F(FollowFixture, UnsetOrDestroyedTargetLeavesTheCameraStill) {
    camObj.transform().setPosition({1, 2, 3});
    camObj.transform().setEulerAngles({10, 20, 0});
    tw.frames(10);
    EXPECT_EQ(camObj.transform().position(), Vec3(1, 2, 3));

    cam.CameraSwitch(&robot, 5, 2);
    tw.frames(30);
    tw->destroy(robot);
    tw.frame();  // removal happens at the end of this frame
    // The pose is recorded only now because the target still existed during the frame just run and
    // the camera could still follow it. From here on the reference reads as null and the pose must
    // stay exactly the same.
    const Vec3 pos = camObj.transform().position();
    const sb::Quat rot = camObj.transform().rotation();
    tw.frames(10);
    EXPECT_EQ(cam.target.get(), nullptr);
    EXPECT_EQ(camObj.transform().position(), pos);
    EXPECT_EQ(camObj.transform().rotation(), rot);
}

TEST_F(FollowFixture, DisabledCameraStaysWhereItIs) {
    cam.CameraSwitch(&robot, 5, 2);
    cam.setEnabled(false);
    // Moved after disabling, so any follow step would pull the camera away from this spot. Once it
    // is enabled again, one frame is enough to show a change; the final pose is not reached yet
    // and is not checked.
    camObj.transform().setPosition({-3, 0, 0});
    tw.frames(10);
    EXPECT_EQ(camObj.transform().position(), Vec3(-3, 0, 0));
    cam.setEnabled(true);
    tw.frame();
    EXPECT_NE(camObj.transform().position(), Vec3(-3, 0, 0));
}

// The presets are called through reflection by their registered names, so renaming one there
// breaks this test even if the method still works. Each takes its target from the field assigned
// below.
TEST_F(FollowFixture, PresetsSetTargetDistanceAndHeight) {
    auto& p0 = tw.object("playercam");
    auto& p1 = tw.object("playercam1");
    auto& truck = tw.object("truck");
    cam.playercam = &p0;
    cam.playercam1 = &p1;
    cam.truck_camrotation = &truck;
    struct Case {
        const char* op;
        sb::SceneObject* target;
        float distance, height;
    };
    for (const Case& c : {Case{"player_cams", &p0, 0, 0}, Case{"player_cams1", &p1, 9, 3},
                          Case{"Truck_Cam_rotation", &truck, 4.52f, 1.79f}}) {
        SCOPED_TRACE(c.op);
        // Cleared so that the target seen afterwards can only have been set by this row's preset.
        cam.target.reset();
        const sb::OpInfo* op = sb::staticTypeInfo<SmoothFollow_QVD1>()->op(c.op);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->invoke(cam, sb::Value()), "");
        EXPECT_EQ(cam.target.get(), c.target);
        EXPECT_FLOAT_EQ(cam.distance, c.distance);
        EXPECT_FLOAT_EQ(cam.height, c.height);
    }
}

// The frame figures in the tests above rest on these defaults: 3 / 60 is the 5 % height step and
// 50 / 60 the share of the yaw gap closed per frame.
TEST(SmoothFollowDefaults, InitialValues) {
    sb::test::TestWorld tw;
    auto& cam = tw.add<SmoothFollow_QVD1>("cam");
    EXPECT_FALSE(cam.target);
    EXPECT_FLOAT_EQ(cam.distance, 5);
    EXPECT_FLOAT_EQ(cam.height, 2);
    EXPECT_FLOAT_EQ(cam.heightDamping, 3);
    EXPECT_FLOAT_EQ(cam.rotationDamping, 50);
    EXPECT_FLOAT_EQ(cam.X, 0);
}

}  // namespace
