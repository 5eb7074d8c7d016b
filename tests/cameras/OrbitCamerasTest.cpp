// The orbit camera, the drag rotator, and the small showcase behaviours.
#include <gtest/gtest.h>

#include "cameras/Lookat.h"
#include "cameras/Rotate.h"
#include "cameras/RotateController.h"
#include "cameras/ob.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"
#include "support/TestWorld.h"

namespace {

using sb::Vec3;
namespace math = sb::math;

// One table drives both ob::ClampAngle and RotateController::ClampAngle, so a change made to only
// one of them fails here. The order matters: the single 90 degree wrap comes first and the limits
// act on its result.
TEST(ClampAngle, WrapsByAQuarterTurnThenClamps) {
    struct Case {
        float angle, min, max, expected;
    };
    const Case cases[] = {
        {95, -20, 80, 5},      // the wrap is 90, not 360
        {50, -20, 80, 50},     // inside
        {85, -20, 80, 80},     // above the limit, no wrap
        {90, -20, 80, 80},     // 90 itself is not wrapped
        {-30, -20, 80, -20},   // below the limit, no wrap
        {-95, -20, 80, -5},    // wrapped up by 90
        {-100, -20, 80, -10},  // wrapped up by 90
        {200, -20, 80, 80},    // one wrap only: 110, then clamped
        {-200, -20, 80, -20},  // -110, clamped
        {10, 0, 0, 0},         // empty range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_FLOAT_EQ(ob::ClampAngle(c.angle, c.min, c.max), c.expected);
        EXPECT_FLOAT_EQ(RotateController::ClampAngle(c.angle, c.min, c.max), c.expected);
    }
}

// The world is declared first because the object references below are taken from it. No frame has
// run when a test body starts, so a test can still set fields before the camera's first frame.
struct OrbitFixture : ::testing::Test {
    sb::test::TestWorld tw;
    sb::SceneObject& player = tw.object("player");
    sb::SceneObject& camObj = tw.object("orbit");
    ob* orbit = nullptr;

    void SetUp() override {
        player.setTag("Player");
        player.transform().setPosition({2, 1, -4});
        // Nothing here assigns the camera's target; the component has to find the tagged player
        // itself.
        orbit = &camObj.add<ob>();
    }
};

// The player stands at z = -4 unturned, so 1.5 behind it is z = -5.5.
TEST_F(OrbitFixture, FindsThePlayerAndOrbitsAtItsDistance) {
    tw.frame();
    ASSERT_EQ(orbit->target.get(), &player);
    const Vec3 camPos = camObj.transform().position();
    EXPECT_NEAR(math::length(camPos - player.transform().position()), 1.5f, 1e-4);
    // With no turn yet it sits straight behind the player.
    EXPECT_NEAR(camPos.z, -5.5f, 1e-4);
}

// 80 + 15 = 95 passes 90, so the wrap takes 90 off and leaves 5. Clamping before wrapping would
// give a different pitch.
TEST_F(OrbitFixture, PitchPushedFrom80To95EndsAt5) {
    tw.frame();
    orbit->rotationXAxis = 80;
    orbit->velocityY = 15;
    tw.frame();
    EXPECT_FLOAT_EQ(orbit->rotationXAxis, 5);
}

TEST_F(OrbitFixture, AutoRotationBuildsTurnVelocityAndMomentumDecays) {
    orbit->autoRotateOn = true;
    orbit->autoRotateSpeed = 6;
    tw.frame();
    // Added in the frame step (6 * 1 * dt), then eased towards 0 after the frame.
    const float dt = tw.frameTime();
    // At 60 frames a second 6 * dt is 0.1. The yaw takes that full 0.1, while the velocity has
    // already been eased to about 0.0967 when it is read.
    EXPECT_NEAR(orbit->velocityX, 6 * dt * (1 - dt * 2), 1e-5);
    EXPECT_NEAR(orbit->rotationYAxis, 6 * dt, 1e-5);
    // With auto-rotation off only the easing is left, which scales the velocity by a positive
    // factor below 1: it shrinks each frame without reaching 0 or changing sign.
    orbit->autoRotateOn = false;
    const float before = orbit->velocityX;
    tw.frames(5);
    EXPECT_LT(orbit->velocityX, before);
    EXPECT_GT(orbit->velocityX, 0);
}

TEST_F(OrbitFixture, HeadingFollowsTheTarget) {
    player.transform().setEulerAngles({0, 90, 0});
    tw.frame();
    // Behind a player facing +X is -X.
    EXPECT_NEAR(camObj.transform().position().x, 2 - 1.5f, 1e-4);
    EXPECT_NEAR(camObj.transform().position().z, -4, 1e-4);
}

// Auto-rotation is on so that the camera has a reason to move. The exact comparison holds only if
// nothing writes the position while there is no target.
TEST(OrbitCamera, WithoutAPlayerStaysPut) {
    sb::test::TestWorld tw;
    auto& o = tw.object("orbit");
    o.transform().setPosition({7, 7, 7});
    o.add<ob>().autoRotateOn = true;
    tw.frames(3);
    EXPECT_EQ(o.transform().position(), Vec3(7, 7, 7));
}

// rotationYAxis is added to the current heading every frame, so a constant 10 gives 10 and then
// 20. The step back also starts from the present position, which is why the second distance is
// measured from the first position and not from the origin.
TEST(DragRotator, TurnAndStepBackAccumulateOnItsOwnObject) {
    sb::test::TestWorld tw;
    auto& o = tw.object("model");
    auto& rc = o.add<RotateController>();
    rc.rotationYAxis = 10;
    tw.frame();
    // First frame: heading 0 + 10, then 1.5 back along the new heading.
    EXPECT_NEAR(o.transform().eulerAngles().y, 10, 1e-3);
    const Vec3 first = o.transform().position();
    EXPECT_NEAR(math::length(first), 1.5f, 1e-4);
    tw.frame();
    EXPECT_NEAR(o.transform().eulerAngles().y, 20, 1e-3);
    EXPECT_NEAR(math::length(o.transform().position() - first), 1.5f, 1e-4);
}

// Fifty frames of 1/50 s make one second: 15 + 100 = 115. The angle field has to start from the
// object's own heading, or it would end at 100.
TEST(Showcase, RotateSpinsAbout100DegreesPerSecond) {
    sb::test::TestWorld tw(1.0f / 50.0f);
    auto& o = tw.object("model");
    o.transform().setEulerAngles({0, 15, 0});
    auto& rot = o.add<Rotate>();
    tw.frames(50);
    EXPECT_NEAR(rot.angle.y, 115, 1e-2);
    EXPECT_NEAR(o.transform().eulerAngles().y, 115, 1e-2);
}

TEST(Showcase, LookatFacesThePlayer) {
    sb::test::TestWorld tw;
    // Its name is not "Player", so only the tag can lead the component to it.
    auto& player = tw.object("p");
    player.setTag("Player");
    player.transform().setPosition({5, 0, 0});
    auto& o = tw.object("looker");
    auto& look = o.add<Lookat>();
    tw.frame();
    EXPECT_EQ(look.player.get(), &player);
    EXPECT_GT(o.transform().forward().x, 0.9999f);
    // Moving the player after it was found shows that the object is aimed again on later frames.
    player.transform().setPosition({0, 0, -5});
    tw.frame();
    EXPECT_LT(o.transform().forward().z, -0.9999f);
}

}  // namespace
