// The motorbike controller over the car controller: speed, gears, revs, shift power, crash.
#include <gtest/gtest.h>

#include "platform/packages/vehicles/CarController.h"
#include "platform/packages/vehicles/MotorbikeController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

// Drives a bike carrying both a car controller and a motorbike controller over a flat tiled floor,
// and checks how the two work together. Each fixture owns its own world and lets the bike settle
// before a test begins. A test then sets input fields on the bike, or presses the car's pads,
// advances the world, and reads back speed, gear, revs and shift power. Inputs stay set until a
// test changes them, so later steps often rely on a throttle or shift set earlier. The reference
// members are created in declaration order, so the world must stay first and the bike object ahead
// of its components.
struct Road {
    test::TestWorld tw;
    SceneObject& ground = tw.object("ground");
    SceneObject& bikeObj = tw.object("bike");
    RigidBody& body = bikeObj.add<RigidBody>();
    CarController& car = bikeObj.add<CarController>();
    MotorbikeController& bike = bikeObj.add<MotorbikeController>();

    explicit Road(bool automatic = true) {
        // Tiles rather than one huge box: rays against very large boxes come back imprecise.
        for (int x = -2; x <= 2; ++x) {
            // Tile centres run from z = -40 to 400, so with 20-unit tiles the floor spans -50 to
            // 410. The long side lies ahead of the bike; a much longer drive would run off its
            // end.
            for (int z = -2; z <= 20; ++z) {
                SceneObject& tile = tw.object("tile", &ground);
                // Half the tile's height of 1 below zero, which puts the driving surface at y = 0.
                tile.transform().setPosition({x * 20.0f, -0.5f, z * 20.0f});
                tile.add<BoxCollider>().setSize({20, 1, 20});
            }
        }
        bikeObj.transform().setPosition({0, 0.8f, 0});
        bikeObj.add<BoxCollider>().setSize({0.6f, 0.6f, 2});
        body.setMass(250);
        car.engineForce = 3000;
        car.maxSpeed = 200;
        car.wheelPositions = {
            {-0.3f, 0, 0.9f}, {0.3f, 0, 0.9f}, {-0.3f, 0, -0.9f}, {0.3f, 0, -0.9f}};
        bike.automaticGear = automatic;
        // The bike starts above the floor, so it gets a second to come to rest before a test reads
        // its speed.
        tw.seconds(1.0);
    }
};

TEST(Motorbike, ThrottleRaisesSpeedGearsAndRevs) {
    Road r;
    EXPECT_NEAR(r.bike.speed, 0, 1);
    EXPECT_TRUE(r.bike.NeutralGear);
    float idle = r.bike.motorRPM;
    EXPECT_NEAR(idle, r.bike.idleRPM, 1);
    r.bike.accelFwd = 1;
    r.tw.frame();
    EXPECT_EQ(r.bike.currentGear, 1);
    r.tw.seconds(0.5);
    EXPECT_GT(r.bike.motorRPM, idle);
    r.tw.seconds(5);
    EXPECT_GT(r.bike.speed, 50);
    EXPECT_GE(r.bike.currentGear, 3) << "the automatic box shifts up with speed";
    EXPECT_FALSE(r.bike.NeutralGear);
    EXPECT_NEAR(r.bike.speed, std::fabs(r.car.speedKmh()), 1) << "speed is in km/h";
}

TEST(Motorbike, ShiftBoostDrainsPowerAndPullsHarder) {
    // Two separate worlds, so each has to be advanced by the same time for the speeds to be
    // comparable.
    Road plain, boosted;
    for (Road* r : {&plain, &boosted})
        r->bike.accelFwd = 1;
    boosted.bike.shift = true;
    plain.tw.seconds(2);
    boosted.tw.seconds(2);
    EXPECT_GT(boosted.bike.speed, plain.bike.speed + 5);
    EXPECT_NEAR(boosted.bike.shiftPower, 100 - 2 * boosted.bike.shiftDrain, 3);
    // Exact, because without shift nothing is drained and recharging does not go past 100.
    EXPECT_EQ(plain.bike.shiftPower, 100);
    boosted.tw.seconds(2);
    EXPECT_EQ(boosted.bike.shiftPower, 0) << "runs dry, and stays dry while still shifting";
    boosted.bike.shift = false;
    boosted.tw.seconds(1);
    EXPECT_NEAR(boosted.bike.shiftPower, boosted.bike.shiftRecharge, 1) << "and recharges";
}

TEST(Motorbike, ThePlayersPadsCountAsTheRidersThrottle) {
    // Ridden with the on-screen pads (or W), not the riding controls: the boost still works.
    Road r;
    r.car.pressThrottle(true);
    r.bike.shift = true;
    r.tw.seconds(1);
    EXPECT_GE(r.bike.currentGear, 1);
    EXPECT_NEAR(r.bike.shiftPower, 100 - r.bike.shiftDrain, 3);
    EXPECT_GT(r.bike.speed, 10);
    // Shift and the pad both stay pressed here, so only the loss of player control can end the
    // boost.
    r.car.setPlayerControl(false);  // no player control: the pads count for nothing
    r.tw.seconds(1);
    const float drained = r.bike.shiftPower;
    r.tw.seconds(1);
    EXPECT_GT(r.bike.shiftPower, drained) << "no throttle, no boost: it recharges";
}

TEST(Motorbike, BackThrottleReversesAndBrakeHolds) {
    Road r;
    r.bike.accelBack = 1;
    r.tw.seconds(2);
    EXPECT_LT(r.car.speedKmh(), -3);
    EXPECT_GT(r.bike.speed, 3) << "speed counts either way";
    // Gear 0 stands for both neutral and reverse; NeutralGear tells them apart.
    EXPECT_EQ(r.bike.currentGear, 0);
    EXPECT_FALSE(r.bike.NeutralGear) << "moving backwards is reverse, not neutral";
    r.bike.accelBack = 0;
    r.bike.brake = true;
    r.tw.seconds(1.5);
    EXPECT_LT(r.bike.speed, 1);
}

TEST(Motorbike, ManualGearboxStepsThroughReverseNeutralAndGears) {
    Road r(false);
    EXPECT_EQ(r.bike.currentGear, 0);
    EXPECT_TRUE(r.bike.NeutralGear);
    r.bike.accelFwd = 1;
    r.tw.seconds(1);
    EXPECT_LT(r.bike.speed, 1) << "in neutral the throttle only revs";
    EXPECT_GT(r.bike.motorRPM, r.bike.idleRPM + 1000);
    r.bike.gearUp();
    EXPECT_EQ(r.bike.currentGear, 1);
    EXPECT_FALSE(r.bike.NeutralGear);
    r.tw.seconds(4);
    EXPECT_GT(r.bike.speed, 10);
    // Gear n has its top speed at index n - 1, so first gear reads entry 0.
    EXPECT_LT(r.bike.speed, r.bike.gearSpeeds[0] + 3) << "first gear tops out";
    EXPECT_EQ(r.bike.currentGear, 1) << "a manual box does not shift by itself";
    // From first gear, one step down is neutral and the second is reverse.
    r.bike.gearDown();
    r.bike.gearDown();
    EXPECT_EQ(r.bike.currentGear, 0);
    EXPECT_FALSE(r.bike.NeutralGear) << "below neutral is reverse";
    r.bike.gearDown();
    EXPECT_EQ(r.bike.currentGear, 0) << "nothing below reverse";
    // From reverse the first press only reaches neutral, leaving 19 for the gears, enough to run
    // into the upper limit as long as there are fewer than 19.
    for (int i = 0; i < 20; ++i)
        r.bike.gearUp();
    EXPECT_EQ(r.bike.currentGear, static_cast<int>(r.bike.gearSpeeds.size()));
}

TEST(Motorbike, LeaningOverIsACrashUntilUprightAgain) {
    Road r;
    // Kinematic, so physics does not tip or right the bike and the lean stays as set below.
    r.body.setKinematic(true);
    r.bikeObj.transform().setEulerAngles({0, 0, 85});
    r.bike.accelFwd = 1;
    r.tw.frame();
    EXPECT_TRUE(r.bike.crash);
    EXPECT_EQ(r.car.throttleInput, 0) << "a crashed bike takes no throttle";
    // Reached from a crashed state, so this checks that 50 degrees does not clear a crash, not
    // that it would cause one.
    r.bikeObj.transform().setEulerAngles({0, 0, 50});
    r.tw.frame();
    EXPECT_TRUE(r.bike.crash) << "still down while leaning this far";
    r.bikeObj.transform().setEulerAngles({0, 0, 0});
    r.tw.frame();
    EXPECT_FALSE(r.bike.crash);
    // The throttle set before the crash was never released, so it reaches the car again once the
    // bike is upright.
    EXPECT_EQ(r.car.throttleInput, 1);
}

TEST(Motorbike, WithoutBodyOrCarItStillRuns) {
    test::TestWorld tw;
    auto& bike = tw.add<MotorbikeController>("bike");
    bike.accelFwd = 1;
    tw.frames(5);
    EXPECT_EQ(bike.speed, 0);
    EXPECT_FALSE(bike.crash);
}

}  // namespace
}  // namespace sb
