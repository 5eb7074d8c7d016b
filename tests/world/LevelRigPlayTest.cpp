// Playing the level rig from content as a player does: transformations in a row, taking off
// and landing by keys, and the keys and the gamepad behind the dialogs.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "combat/WeaponController_QVD1.h"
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

// The desktop keys and the gamepad act only where a finger could press the control they
// stand for: behind the briefing, under the pause dialog, the controls panel and every end
// dialog, no movement, fire, rocket, weapon, form or take-off input changes the game. Each
// place is tried with the time scale as the game leaves it and again with the game running,
// so that what holds the game there is the covered controls, not a stopped clock.
TEST(LevelRigPlay, KeysAndTheGamepadDoNothingWhereNoFingerCouldPressTheirControl) {
    struct Place {
        const char* name;
        const char* form;
        std::function<void(LevelRig&)> open;
    };
    const auto play = [](LevelRig& l, const char* form) {
        ASSERT_TRUE(l.startPlay());
        if (std::string(form) == "car") {
            l.controller()->start_transformationto_Obj("car");
            l.tw.seconds(4.5);
        }
    };
    const std::vector<Place> places = {
        {"behind the briefing", "robot", [](LevelRig& l) { ASSERT_TRUE(l.untilBriefing()); }},
        {"under the pause dialog", "robot",
         [&](LevelRig& l) {
             play(l, "robot");
             l.key(Key::P);
         }},
        {"under the pause dialog", "car",
         [&](LevelRig& l) {
             play(l, "car");
             l.key(Key::P);
         }},
        {"under the controls panel", "robot",
         [&](LevelRig& l) {
             play(l, "robot");
             l.key(Key::P);
             ASSERT_TRUE(l.click("Canvas/PauseDialog/Panel/Btn_Controls"));
         }},
        {"under the success dialog", "car",
         [&](LevelRig& l) {
             play(l, "car");
             l.dialogs()->Dia_Success();
             l.tw.frame();
         }},
        {"under the failure dialog", "robot",
         [&](LevelRig& l) {
             play(l, "robot");
             l.dialogs()->Dia_Failed();
             l.tw.frame();
         }},
        {"under the time-up dialog", "robot",
         [&](LevelRig& l) {
             play(l, "robot");
             l.dialogs()->Dia_TimesUp();
             l.tw.frame();
         }},
        {"under the game-over dialog", "robot",
         [&](LevelRig& l) {
             play(l, "robot");
             l.dialogs()->Dia_GameOver();
             l.tw.frame();
         }},
        {"under the game-over dialog", "car",
         [&](LevelRig& l) {
             play(l, "car");
             l.dialogs()->Dia_GameOver();
             l.tw.frame();
         }},
    };

    // One input held for a while: a key, a gamepad button or a gamepad axis.
    struct Press {
        const char* name;
        std::function<void(Input&, bool)> hold;
    };
    const auto key = [](const char* name, Key k) {
        return Press{name,
                     [k](Input& in, bool down) { down ? in.injectKeyDown(k) : in.injectKeyUp(k); }};
    };
    const auto pad = [](const char* name, GamepadButton b) {
        return Press{name, [b](Input& in, bool down) { in.injectGamepadButton(0, b, down); }};
    };
    const auto axis = [](const char* name, GamepadAxis a, float v) {
        return Press{name,
                     [a, v](Input& in, bool down) { in.injectGamepadAxis(0, a, down ? v : 0); }};
    };
    const std::vector<Press> presses = {
        key("W", Key::W),
        key("A", Key::A),
        key("S", Key::S),
        key("D", Key::D),
        key("Up", Key::Up),
        key("Left", Key::Left),
        key("Shift", Key::LeftShift),
        axis("left stick up", GamepadAxis::LeftY, 1),
        axis("left stick left", GamepadAxis::LeftX, -1),
        axis("right trigger", GamepadAxis::RightTrigger, 1),
        key("Space", Key::Space),
        key("Ctrl", Key::LeftControl),
        key("J", Key::J),
        pad("pad RB", GamepadButton::RightShoulder),
        key("X", Key::X),
        key("K", Key::K),
        pad("pad X", GamepadButton::X),
        key("Q", Key::Q),
        key("1", Key::Num1),
        key("2", Key::Num2),
        key("3", Key::Num3),
        key("4", Key::Num4),
        key("5", Key::Num5),
        key("F", Key::F),
        key("L", Key::L),
        key("Z", Key::Z),
        // Last: it also closes the controls panel (a dialog's own control), which leaves the
        // pause dialog over the game. (Pad A is left out: it is the dialogs' first button.)
        pad("pad B", GamepadButton::B),
    };

    // What a player sees of the game: the form, where it is and where it faces, flight, the
    // weapons, the stick, the locked-forms message and every object made (shots, rockets).
    struct Seen {
        std::string form;
        Vec3 position;
        float heading;
        bool flying;
        int weapon;
        bool firing;
        Vec2 stick;
        bool message;
        size_t objects;
    };
    const auto look = [](LevelRig& l) {
        SceneObject* f = l.form();
        auto* weapons = l.get<WeaponController_QVD1>("controls");
        auto* stick = l.get<VirtualJoystick>("Canvas/PlayerStick");
        SceneObject* message = l.controller()->UnlockHeliplane_text.get();
        return Seen{f ? f->name() : "",
                    f ? f->transform().position() : Vec3(0),
                    f ? headingDegrees(*f) : 0,
                    RoboTransformControler_QVD1::flymode,
                    weapons ? weapons->CurrentWeapon : -1,
                    weapons && weapons->checkfire,
                    stick && stick->object().activeInTree() ? stick->axes() : Vec2(0),
                    message && message->activeInTree(),
                    l.tw->objectCount()};
    };
    const auto same = [](const Seen& a, const Seen& b, const std::string& where) {
        EXPECT_EQ(b.form, a.form) << where;
        EXPECT_LT(glm::length(b.position - a.position), 0.05f) << where << ": the form moved";
        EXPECT_LT(turnedDegrees(a.heading, b.heading), 1) << where << ": the form turned";
        EXPECT_EQ(b.flying, a.flying) << where;
        EXPECT_EQ(b.weapon, a.weapon) << where << ": the weapon changed";
        EXPECT_EQ(b.firing, a.firing) << where << ": it fires";
        EXPECT_EQ(b.stick, a.stick) << where << ": the stick is pushed";
        EXPECT_EQ(b.message, a.message) << where;
        EXPECT_EQ(b.objects, a.objects) << where << ": something was made (a shot?)";
    };

    for (const Place& place : places) {
        LevelRig level(0, true);
        Input::of(level.tw.world()).injectGamepadConnected(0);
        place.open(level);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_EQ(level.form() ? level.form()->name() : "", place.form) << place.name;
        for (bool running : {false, true}) {
            if (running) level.tw->setTimeScale(1);
            for (const Press& p : presses) {
                const std::string where = std::string(p.name) + " " + place.name + " (" +
                                          place.form + (running ? ", game running)" : ")");
                Input& in = Input::of(level.tw.world());
                const Seen before = look(level);
                p.hold(in, true);
                level.tw.frames(20);
                same(before, look(level), where + ", held");
                p.hold(in, false);
                level.tw.frames(3);
                same(before, look(level), where + ", let go");
            }
        }
    }
}
