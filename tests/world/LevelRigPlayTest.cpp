// Playing the level rig from content as a player does: transformations in a row, taking off
// and landing by keys.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/packages/joystick/VirtualJoystick.h"
#include "world/LevelRig.h"

using namespace sb;

namespace {

float headingDegrees(const SceneObject& o) {
    const Vec3 f = o.transform().forward();
    return std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
}

float turnedDegrees(float from, float to) {
    float d = std::fmod(std::fabs(to - from), 360.0f);
    return d > 180 ? 360 - d : d;
}

}  // namespace

// The robot model unfolds on every change from the robot to a vehicle, not only on the first
// of the level: each time its head starts at full size and shrinks as the unfolding goes on.
TEST(LevelRigPlay, TheRobotUnfoldsAgainOnEveryChangeToAVehicle) {
    LevelRig level(0, true);
    ASSERT_TRUE(level.startPlay());
    RoboTransformControler_QVD1* ctl = level.controller();
    SceneObject* head = level.at("Animrobot/head");
    ASSERT_TRUE(ctl && head);
    for (const char* vehicle : {"car", "bike"}) {
        ASSERT_EQ(level.form()->name(), "robot");
        ctl->start_transformationto_Obj(vehicle);
        level.tw.frames(2);
        EXPECT_NEAR(head->transform().localScale().x, 1, 0.02) << vehicle;
        level.tw.seconds(0.6 - 2.0 / 60);
        EXPECT_NEAR(head->transform().localScale().x, 0.6, 0.03) << vehicle << " at 0.6 s";
        level.tw.seconds(3);
        ASSERT_EQ(level.form()->name(), vehicle);
        if (std::string(vehicle) == "car") {
            ctl->start_transformationto_Obj("robot");
            level.tw.seconds(4);
        }
    }
}

// A landing before the climb has ended (the pause is what lets the player reach the landing
// button then) leaves the climb end pending; it shows the stick in its flying mode, but the
// landed car is moved by its own pedals only: the stick's keys neither lift nor spin it.
TEST(LevelRigPlay, AClimbEndAfterAnEarlyLandingLeavesTheCarToItsPedals) {
    LevelRig level(0, true);
    ASSERT_TRUE(level.startPlay());
    level.key(Key::Num2);
    level.tw.seconds(4.5);
    SceneObject* car = level.form();
    ASSERT_TRUE(car);
    ASSERT_EQ(car->name(), "car");

    // Paused with its button and resumed once, the back key pauses from then on.
    level.key(Key::P);
    level.key(Key::Return);
    ASSERT_EQ(level.tw->timeScale(), 1);

    level.key(Key::F);
    ASSERT_TRUE(RoboTransformControler_QVD1::flymode);
    level.tw.seconds(0.3);
    level.key(Key::Escape);
    ASSERT_EQ(level.tw->timeScale(), 0) << "the back key pauses";
    level.key(Key::Return);
    ASSERT_EQ(level.tw->timeScale(), 1) << "Return resumes";
    level.key(Key::L);
    ASSERT_FALSE(RoboTransformControler_QVD1::flymode);
    level.tw.seconds(3);

    auto* stick = level.get<VirtualJoystick>("Canvas/PlayerStick");
    ASSERT_TRUE(stick);
    EXPECT_TRUE(stick->object().activeInTree()) << "the late climb end shows the stick";
    EXPECT_EQ(stick->verticalAction, JoystickAction::TranslateWorld);
    EXPECT_EQ(stick->verticalAxis, JoystickAxis::Y);

    const float ground = car->transform().position().y;
    const float heading = headingDegrees(*car);
    level.keyDown(Key::A);
    level.tw.seconds(1);
    level.keyUp(Key::A);
    level.tw.frames(2);
    EXPECT_LT(turnedDegrees(heading, headingDegrees(*car)), 5) << "A does not spin it";

    const Vec3 start = car->transform().position();
    level.keyDown(Key::W);
    for (int i = 0; i < 60; ++i) {
        level.tw.frame();
        ASSERT_LT(car->transform().position().y, ground + 0.3f)
            << "W does not lift it, frame " << i;
    }
    level.keyUp(Key::W);
    const Vec3 moved = car->transform().position() - start;
    EXPECT_GT(std::hypot(moved.x, moved.z), 1) << "W drives it on, as its throttle pedal does";
}
