// The car physics controller on flat ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/packages/vehicles/CarController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

// A fresh world with a car already at rest on its wheels. The members build on one another in
// declaration order, so tw comes first, and the body is added before the controller.
struct Track {
    test::TestWorld tw;
    SceneObject& ground = tw.object("ground");
    SceneObject& carObj = tw.object("car");
    RigidBody& body = carObj.add<RigidBody>();
    CarController& car = carObj.add<CarController>();

    Track() {
        // Tiles rather than one huge box: rays against very large boxes come back imprecise.
        for (int x = -2; x <= 2; ++x) {
            // The ground runs from z = -50 to 410 but only from x = -50 to 50: the car starts at
            // the origin and drives towards +Z, so the room is ahead of it.
            for (int z = -2; z <= 20; ++z) {
                SceneObject& tile = tw.object("tile", &ground);
                // A tile is 1 high, so a centre at -0.5 puts its top at y = 0.
                tile.transform().setPosition({x * 20.0f, -0.5f, z * 20.0f});
                tile.add<BoxCollider>().setSize({20, 1, 20});
            }
        }
        // The box is 0.6 high, so its bottom starts 0.5 above the ground.
        carObj.transform().setPosition({0, 0.8f, 0});
        carObj.add<BoxCollider>().setSize({1.8f, 0.6f, 4});
        body.setMass(1000);
        tw.seconds(1.0);  // settle on the springs
    }
    float kmh() const { return car.speedKmh(); }
    Vec3 pos() const { return carObj.transform().position(); }
};

TEST(CarController, SettlesOnItsWheels) {
    Track t;
    EXPECT_EQ(t.car.groundedWheels(), 4);
    EXPECT_NEAR(t.kmh(), 0, 0.5f);
    EXPECT_GT(t.pos().y, 0.3f) << "the springs carry it above its body's bottom";
    // A dot product above 0.99 allows a tilt of about 8 degrees.
    EXPECT_GT(glm::dot(t.carObj.transform().up(), math::kUp), 0.99f);
}

TEST(CarController, ThrottleGainsSpeedAndBrakeStopsIt) {
    Track t;
    t.car.pressThrottle(true);
    t.tw.seconds(3);
    float fast = t.kmh();
    EXPECT_GT(fast, 30);
    EXPECT_GT(t.pos().z, 10) << "forward is +Z";
    EXPECT_NEAR(t.pos().x, 0, 0.5f) << "straight without steering";
    t.car.pressThrottle(false);
    t.car.pressBrake(true);
    float slowest = fast;
    // Stops at the first frame at or below 0.5 km/h, since a brake held past standstill goes on to
    // reverse the car. Checking only after a fixed time could find it moving backwards.
    for (int i = 0; i < 240 && slowest > 0.5f; ++i) {
        t.tw.frame();
        slowest = std::min(slowest, std::fabs(t.kmh()));
    }
    EXPECT_LT(slowest, 0.5f) << "the brake brings it to a stop";
    t.car.pressBrake(false);
    // The handbrake takes over from the brake here because it holds the car without driving it
    // backwards.
    t.car.pressHandbrake(true);
    t.tw.seconds(1);
    EXPECT_NEAR(t.kmh(), 0, 0.5f) << "the handbrake holds it";
}

TEST(CarController, BrakeFromStandstillReverses) {
    Track t;
    t.car.pressBrake(true);
    t.tw.seconds(2);
    // Speed is signed, negative in reverse. The limit below is a positive number, hence the minus
    // sign, with 1 km/h of slack.
    EXPECT_LT(t.kmh(), -3);
    EXPECT_GE(t.kmh(), -t.car.maxReverseSpeed - 1);
}

TEST(CarController, SteeringTurnsTheCar) {
    Track t;
    t.car.pressThrottle(true);
    t.car.pressRight(true);
    t.tw.seconds(1.5);
    EXPECT_GT(t.pos().x, 0.5f) << "turning right heads towards +X";
    EXPECT_GT(t.carObj.transform().forward().x, 0.3f);
    t.car.pressRight(false);
    t.car.pressLeft(true);
    // The car still points right at this moment, so the test compares with this heading instead of
    // expecting a negative x after half a second.
    float before = t.carObj.transform().forward().x;
    t.tw.seconds(0.5);
    EXPECT_LT(t.carObj.transform().forward().x, before) << "and left turns it back";
}

TEST(CarController, NothingDrivesItWhilePlayerControlIsOff) {
    Track t;
    t.car.setPlayerControl(false);
    t.car.pressThrottle(true);
    t.car.throttleInput = 1;  // code inputs do not drive it either
    // Never released in this test: W is still held when control comes back, and no second press is
    // needed.
    Input::of(t.tw.world()).injectKeyDown(Key::W);
    Vec3 start = t.pos();
    t.tw.seconds(3);
    EXPECT_NEAR(t.kmh(), 0, 0.5f);
    EXPECT_LT(glm::length(t.pos() - start), 0.2f);
    // Back under control, the keyboard drives it.
    t.car.setPlayerControl(true);
    // Cleared so that the code input adds nothing to the speed measured next.
    t.car.throttleInput = 0;
    t.tw.seconds(2);
    EXPECT_GT(t.kmh(), 15);
}

// The keys and the pad stand for the on-screen pedals: they drive only while a finger could
// press one (shown, not under a dialog); the pedals themselves drive either way.
TEST(CarController, KeysDriveOnlyWhileItsOnScreenPedalsCanBePressed) {
    Track t;
    Input& in = Input::of(t.tw.world());
    in.setScreenSize(800, 480);
    SceneObject& canvas = t.tw.object("Canvas");
    canvas.add<Canvas>();
    SceneObject& pedals = t.tw.object("pedals", &canvas);
    pedals.add<UiRect>().place({1, 0}, {-60, 60}, {72, 72});
    pedals.add<Image>();
    pedals.add<Button>();
    // As large as the 800 by 480 screen set above and created after the pedals on the same canvas,
    // so it covers them.
    SceneObject& dialog = t.tw.object("dialog", &canvas);
    dialog.add<UiRect>().place({0.5f, 0.5f}, {0, 0}, {800, 480});
    dialog.add<Image>();
    t.car.onScreenControls = &pedals;

    // Measures the straight distance between start and end, whatever moves the car. Speed left
    // over from earlier would count too, so the car should be at rest before a call.
    auto drive = [&](float seconds) {
        const Vec3 from = t.pos();
        t.tw.seconds(seconds);
        return glm::length(t.pos() - from);
    };
    // W and the trigger stay held through the next three drives; only the visibility of the pedals
    // and the dialog changes between them.
    in.injectKeyDown(Key::W);
    in.injectGamepadConnected(0);
    in.injectGamepadAxis(0, GamepadAxis::RightTrigger, 1);
    EXPECT_LT(drive(1.5), 0.2f) << "under the dialog";
    pedals.setActive(false);
    dialog.setActive(false);
    EXPECT_LT(drive(1.5), 0.2f) << "with the pedals hidden";
    pedals.setActive(true);
    EXPECT_GT(drive(1.5), 2) << "the pedals shown and free";
    in.injectKeyUp(Key::W);
    in.injectGamepadAxis(0, GamepadAxis::RightTrigger, 0);
    // Takes off the speed of the last drive, so that the final distance comes from the pedal and
    // not from coasting.
    t.car.pressHandbrake(true);
    t.tw.seconds(3);
    t.car.pressHandbrake(false);
    dialog.setActive(true);
    t.car.pressThrottle(true);
    EXPECT_GT(drive(1.5), 2) << "a pedal pressed from code drives under the dialog too";
}

TEST(CarController, DisabledControllerLeavesTheBodyAlone) {
    Track t;
    // The pedal is pressed before the controller is disabled, so a press already taken in must not
    // push the body either.
    t.car.pressThrottle(true);
    t.car.setEnabled(false);
    t.tw.seconds(2);
    EXPECT_NEAR(t.kmh(), 0, 0.5f);
}

TEST(CarController, WithoutARigidBodyItDoesNothing) {
    test::TestWorld tw;
    auto& car = tw.add<CarController>("car");
    car.pressThrottle(true);
    tw.seconds(1);
    // Exactly zero, with no tolerance: without a body there is no speed to measure, and no wheel
    // counts as grounded.
    EXPECT_EQ(car.speedKmh(), 0);
    EXPECT_EQ(car.groundedWheels(), 0);
}

}  // namespace
}  // namespace sb
