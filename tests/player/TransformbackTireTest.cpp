// The wheel model that spins with the motorbike: a fixed angle per frame from the physics
// step and the bike's speed, whatever the frame rate.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/Math.h"
#include "platform/packages/vehicles/MotorbikeController.h"
#include "platform/physics/RigidBody.h"
#include "player/Transformback_Tire.h"
#include "support/TestWorld.h"

namespace {

float degreesTurned(const sb::Quat& from, const sb::Quat& to) {
    return glm::degrees(glm::angle(glm::inverse(from) * to));
}

class Tire : public ::testing::TestWithParam<float> {};

TEST_P(Tire, TurnsByStepTimesTenTimesSpeedEachFrame) {
    sb::test::TestWorld tw(GetParam());
    sb::SceneObject& bike = tw.object("bike");
    auto& body = bike.add<sb::RigidBody>();
    body.setUseGravity(false);
    auto& rider = bike.add<sb::MotorbikeController>();
    auto& wheel = tw.add<Transformback_Tire>("wheel");
    wheel.bikeScript = &rider;
    tw.frame();
    body.setVelocity({0, 0, 10});  // 36 km/h straight ahead
    tw.frames(5);
    ASSERT_NEAR(rider.speed, 36.0f, 0.5f);

    const sb::Quat before = wheel.transform().localRotation();
    const float speed = rider.speed;
    tw.frame();
    const float expected = sb::Time::kPhysicsStep * 10.0f * speed;
    EXPECT_NEAR(degreesTurned(before, wheel.transform().localRotation()), expected, 0.2f);
    // About its own X axis only.
    const sb::Vec3 axis = glm::axis(glm::inverse(before) * wheel.transform().localRotation());
    EXPECT_NEAR(std::fabs(axis.x), 1.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, Tire, ::testing::Values(1.0f / 60.0f, 1.0f / 30.0f));

TEST(TireWithoutBike, StaysStill) {
    sb::test::TestWorld tw;
    auto& wheel = tw.add<Transformback_Tire>("wheel");
    tw.frames(10);
    EXPECT_NEAR(degreesTurned(sb::Quat(1, 0, 0, 0), wheel.transform().localRotation()), 0, 1e-4);
}

}  // namespace
