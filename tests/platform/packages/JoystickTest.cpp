// The virtual joystick: move and move-end events, subscriptions, axis-to-target settings.
#include <gtest/gtest.h>

#include <vector>

#include "platform/input/Input.h"
#include "platform/packages/joystick/JoystickEvents.h"
#include "platform/packages/joystick/VirtualJoystick.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

// Records what the world's joystick events deliver. The handlers capture this, so a Listener has
// to stay at its address for as long as it is subscribed.
struct Listener {
    std::vector<JoystickEvent> moves, ends;
    JoystickEvents::Id moveId = 0, endId = 0;
    void subscribe(World& w) {
        auto& e = JoystickEvents::of(w);
        moveId = e.onMove([this](const JoystickEvent& ev) { moves.push_back(ev); });
        endId = e.onMoveEnd([this](const JoystickEvent& ev) { ends.push_back(ev); });
    }
    void unsubscribe(World& w) {
        JoystickEvents::of(w).unsubscribe(moveId);
        JoystickEvents::of(w).unsubscribe(endId);
    }
};

TEST(Joystick, MoveThenReleaseRaisesMovesWithAxesAndOneMoveEnd) {
    test::TestWorld tw;
    auto& stick = tw.add<VirtualJoystick>("stick");
    stick.joystickName = "playerjoystick";
    Listener l;
    l.subscribe(tw.world());

    // A hold lasts until release, so one call feeds all three frames. The vector is about 0.56
    // long, inside the unit circle, and its values arrive unchanged.
    stick.hold({0.5f, -0.25f});
    tw.frames(3);
    ASSERT_EQ(l.moves.size(), 3u) << "a move every frame while off centre";
    for (const auto& m : l.moves) {
        EXPECT_EQ(m.name, "playerjoystick");
        EXPECT_FLOAT_EQ(m.x, 0.5f);
        EXPECT_FLOAT_EQ(m.y, -0.25f);
    }
    EXPECT_TRUE(l.ends.empty());

    stick.release();
    // Several frames, so a move-end repeated on each frame at rest would show up in the count.
    tw.frames(3);
    EXPECT_EQ(l.moves.size(), 3u);
    ASSERT_EQ(l.ends.size(), 1u) << "exactly one move-end per release";
    EXPECT_EQ(l.ends[0].name, "playerjoystick");
    EXPECT_EQ(l.ends[0].x, 0);
    EXPECT_EQ(l.ends[0].y, 0);
}

TEST(Joystick, CentredOrUnmovedStickRaisesNothing) {
    test::TestWorld tw;
    auto& stick = tw.add<VirtualJoystick>("stick");
    Listener l;
    l.subscribe(tw.world());
    tw.frames(2);
    stick.hold({0.01f, 0.0f});  // inside the dead zone
    tw.frames(2);
    stick.release();
    tw.frames(2);
    EXPECT_TRUE(l.moves.empty());
    EXPECT_TRUE(l.ends.empty()) << "no move-end without a move before it";
}

TEST(Joystick, AxesAreClampedToTheUnitCircle) {
    test::TestWorld tw;
    auto& stick = tw.add<VirtualJoystick>("stick");
    // The vector is 5 long and is scaled as a whole to (0.6, 0.8), which keeps its direction;
    // limiting each axis by itself would give (1, 1).
    stick.hold({3, 4});
    EXPECT_NEAR(stick.axes().x, 0.6f, 1e-5f);
    EXPECT_NEAR(stick.axes().y, 0.8f, 1e-5f);
    // One axis that is not a number centres the whole stick, the valid axis included.
    stick.hold({NAN, 1});
    EXPECT_EQ(stick.axes(), Vec2(0));
}

TEST(Joystick, UnsubscribedHandlerReceivesNothing) {
    test::TestWorld tw;
    auto& stick = tw.add<VirtualJoystick>("stick");
    Listener kept, dropped;
    kept.subscribe(tw.world());
    dropped.subscribe(tw.world());
    dropped.unsubscribe(tw.world());
    stick.hold({1, 0});
    tw.frame();
    stick.release();
    tw.frame();
    EXPECT_EQ(kept.moves.size(), 1u);
    EXPECT_EQ(kept.ends.size(), 1u);
    EXPECT_TRUE(dropped.moves.empty());
    EXPECT_TRUE(dropped.ends.empty());
    // Four handlers were added and two taken away; the count shows they were removed and not just
    // silenced.
    EXPECT_EQ(JoystickEvents::of(tw.world()).handlerCount(), 2u);
}

TEST(Joystick, HandlerMayUnsubscribeItselfOrAnotherWhileBeingCalled) {
    test::TestWorld tw;
    auto& events = JoystickEvents::of(tw.world());
    int a = 0, b = 0;
    JoystickEvents::Id idA = 0, idB = 0;
    // The ids are captured by reference because idA gets its value after this lambda has been
    // made. Handlers run in the order they were added, so this one removes idB before its turn
    // comes.
    idA = events.onMove([&](const JoystickEvent&) {
        ++a;
        events.unsubscribe(idA);
        events.unsubscribe(idB);
    });
    idB = events.onMove([&](const JoystickEvent&) { ++b; });
    // Raised directly, with no stick or frame involved. The first event reaches the first handler
    // alone, and the second finds nobody left.
    events.raiseMove({"s", 1, 0});
    events.raiseMove({"s", 1, 0});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0) << "removed before its turn in the same event";
    EXPECT_EQ(events.handlerCount(), 0u);
    events.unsubscribe(12345);  // unknown ids are ignored
    events.unsubscribe(0);
}

TEST(Joystick, DisablingAHeldStickReleasesIt) {
    test::TestWorld tw;
    auto& stick = tw.add<VirtualJoystick>("stick");
    Listener l;
    l.subscribe(tw.world());
    stick.hold({0, 1});
    tw.frame();
    // The move-end comes from within this call: it is counted before another frame runs, and the
    // frames after it add neither a move nor a second end.
    stick.object().setActive(false);
    EXPECT_EQ(l.ends.size(), 1u);
    tw.frames(2);
    EXPECT_EQ(l.moves.size(), 1u);
    EXPECT_EQ(l.ends.size(), 1u);
}

TEST(Joystick, VerticalAxisMovesTheTargetInWorldYOrAlongItsLocalZ) {
    struct Case {
        JoystickAction action;
        JoystickAxis axis;
        Vec3 expectedDirection;
    };
    // The target faces world +X, so its local Z is world +X.
    const Case cases[] = {
        {JoystickAction::TranslateWorld, JoystickAxis::Y, {0, 1, 0}},
        {JoystickAction::TranslateLocal, JoystickAxis::Z, {1, 0, 0}},
        {JoystickAction::TranslateWorld, JoystickAxis::Z, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        test::TestWorld tw;
        SceneObject& target = tw.object("helicopter");
        target.transform().setPosition({10, 5, 0});
        target.transform().setEulerAngles({0, 90, 0});
        auto& stick = tw.add<VirtualJoystick>("stick");
        stick.target.reset(&target);
        stick.setVertical(c.action, c.axis);
        // Full deflection for one second at 30 units a second should move the target 30 units
        // along the expected direction; the tolerance allows for whole frames not adding up to
        // exactly one second.
        stick.verticalSpeed = 30;
        stick.hold({0, 1});
        tw.seconds(1.0);
        Vec3 moved = target.transform().position() - Vec3(10, 5, 0);
        EXPECT_NEAR(glm::length(moved - c.expectedDirection * 30.0f), 0, 0.6f)
            << static_cast<int>(c.action) << "/" << static_cast<int>(c.axis);
        // Pulling the stick back moves the other way.
        stick.hold({0, -1});
        tw.seconds(1.0);
        // The way back should cancel the way out. The tolerance is wider because both runs add
        // their own frame rounding.
        EXPECT_NEAR(glm::length(target.transform().position() - Vec3(10, 5, 0)), 0, 1.0f);
    }
}

TEST(Joystick, AxisWithoutActionOrTargetMovesNothing) {
    test::TestWorld tw;
    SceneObject& target = tw.object("t");
    auto& stick = tw.add<VirtualJoystick>("stick");
    // Both axes are pushed, so a default action on either one would show as movement.
    stick.hold({1, 1});
    tw.frames(3);  // no target: nothing to move, no failure
    stick.target.reset(&target);
    tw.frames(3);  // both actions None
    EXPECT_EQ(target.transform().position(), Vec3(0));
}

}  // namespace
}  // namespace sb

namespace sb {
namespace {

// The player's stick on the HUD: the keys and the pad push it as a finger would, and only
// while a finger could reach it.
struct HudSticks {
    // Declared first because the members below are built from it, in this order. The canvas
    // likewise comes before its children, whose order of creation sets what is drawn on top.
    test::TestWorld tw;
    Input& in = Input::of(tw.world());
    SceneObject& canvas = tw.object("Canvas");
    SceneObject& playerObj = tw.object("player", &canvas);
    SceneObject& otherObj = tw.object("other", &canvas);
    VirtualJoystick& player = playerObj.add<VirtualJoystick>();
    VirtualJoystick& other = otherObj.add<VirtualJoystick>();
    SceneObject& dialog = tw.object("dialog", &canvas);  // drawn last: over both sticks
    Listener l;

    HudSticks() {
        in.setScreenSize(800, 480);
        canvas.add<Canvas>();
        playerObj.add<UiRect>().place({0, 0}, {120, 120}, {160, 160});  // centre at (120, 360)
        otherObj.add<UiRect>().place({1, 0}, {-120, 120}, {160, 160});
        player.joystickName = "playerjoystick";
        player.playerStick = true;
        // playerStick is left unset here, which makes this the control: keys and pad must not move
        // it.
        other.joystickName = "player2joystick";
        dialog.add<UiRect>().place({0.5f, 0.5f}, {0, 0}, {800, 480});
        dialog.add<Image>();
        // Hidden at the start, so the sticks can be reached until a test brings the dialog up.
        dialog.setActive(false);
        l.subscribe(tw.world());
    }
};

TEST(Joystick, PlayerStickFollowsKeysAndGamepad) {
    HudSticks hud;
    Input& in = hud.in;
    Listener& l = hud.l;
    in.injectKeyDown(Key::W);
    in.injectKeyDown(Key::Left);
    hud.tw.frame();
    ASSERT_EQ(l.moves.size(), 1u) << "only the player's stick follows the keys";
    EXPECT_EQ(l.moves[0].name, "playerjoystick");
    // Up and left together make (-1, 1), which the unit circle shortens to about 0.7071 on each
    // axis.
    EXPECT_NEAR(l.moves[0].x, -0.7071f, 1e-3f);
    EXPECT_NEAR(l.moves[0].y, 0.7071f, 1e-3f);
    in.injectKeyUp(Key::W);
    in.injectKeyUp(Key::Left);
    hud.tw.frame();
    EXPECT_EQ(l.ends.size(), 1u);

    in.injectGamepadConnected(0);
    in.injectGamepadAxis(0, GamepadAxis::LeftX, 0.1f);  // inside the pad's dead zone
    hud.tw.frame();
    EXPECT_EQ(l.moves.size(), 1u);
    in.injectGamepadAxis(0, GamepadAxis::LeftX, 0.6f);
    hud.tw.frame();
    ASSERT_EQ(l.moves.size(), 2u);
    // The pad's value comes through as it is, not rescaled for the part lost to the dead zone.
    EXPECT_NEAR(l.moves[1].x, 0.6f, 1e-5f);
    in.injectGamepadAxis(0, GamepadAxis::LeftX, 0);
    hud.tw.frame();
    EXPECT_EQ(l.ends.size(), 2u);
}

// Covered by a dialog, the stick is out of a finger's reach: the keys, the pad and a
// finger on the dialog over it leave it alone; pushed when the dialog comes up, it lets go.
TEST(Joystick, NothingPushesTheStickWhereNoFingerCouldReachIt) {
    HudSticks hud;
    Input& in = hud.in;
    in.injectKeyDown(Key::W);
    hud.tw.frame();
    ASSERT_TRUE(hud.player.held());
    hud.dialog.setActive(true);
    hud.tw.frame();
    EXPECT_FALSE(hud.player.held()) << "the dialog came up over the pushed stick";
    EXPECT_EQ(hud.l.ends.size(), 1u);
    in.injectGamepadConnected(0);
    in.injectGamepadAxis(0, GamepadAxis::LeftY, 1);
    // The touch lands on the stick's centre, but the dialog lies over it. The move that follows
    // would be a clear push if the stick had taken the finger.
    in.injectTouchDown(1, {120, 360});
    hud.tw.frame();
    in.injectTouchMove(1, {160, 320});
    hud.tw.frames(3);
    EXPECT_FALSE(hud.player.held());
    EXPECT_EQ(hud.l.moves.size(), 1u) << "no move under the dialog";
    in.injectTouchUp(1, {160, 320});
    // With the finger lifted and the pad centred, the W key, down since the start, is the one
    // input left to push the stick once the dialog goes.
    in.injectGamepadAxis(0, GamepadAxis::LeftY, 0);
    hud.tw.frame();

    // The dialog gone, the key still down pushes the stick again.
    hud.dialog.setActive(false);
    hud.tw.frame();
    EXPECT_TRUE(hud.player.held());
    in.injectKeyUp(Key::W);
    hud.tw.frame();
    EXPECT_FALSE(hud.player.held());
}

}  // namespace
}  // namespace sb

#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"

namespace sb {
namespace {

TEST(Joystick, AFingerOnTheStickDragsItAndLiftingReleasesIt) {
    test::TestWorld tw;
    Input& in = Input::of(tw.world());
    in.setScreenSize(800, 480);
    SceneObject& canvas = tw.object("Canvas");
    canvas.add<Canvas>();
    SceneObject& stickObj = tw.object("stick", &canvas);
    stickObj.add<UiRect>().place({0, 0}, {120, 120}, {160, 160});  // centre at (120, 360)
    auto& stick = stickObj.add<VirtualJoystick>();
    // The axes are the finger's distance from the centre over this radius: 40 / 80 gives 0.5.
    // Screen y grows downwards, so going from 360 to 320 counts as up, +0.5.
    stick.radius = 80;
    Listener l;
    l.subscribe(tw.world());

    in.injectTouchDown(3, {600, 100});  // elsewhere on the screen: not the stick's
    tw.frame();
    EXPECT_TRUE(l.moves.empty());
    in.injectTouchUp(3, {600, 100});
    in.injectTouchDown(1, {120, 360});
    tw.frame();
    EXPECT_TRUE(l.moves.empty()) << "down on the centre is not yet off centre";
    in.injectTouchMove(1, {160, 320});  // 40 right, 40 up
    tw.frame();
    ASSERT_EQ(l.moves.size(), 1u);
    EXPECT_NEAR(l.moves[0].x, 0.5f, 1e-3f);
    EXPECT_NEAR(l.moves[0].y, 0.5f, 1e-3f);
    // 280 to the right is 3.5 radii, cut to 1. The point is also outside the stick's rectangle,
    // which spans 40 to 200 across, so a finger that began on the stick keeps it wherever it goes.
    in.injectTouchMove(1, {400, 360});  // far beyond the travel
    tw.frame();
    EXPECT_NEAR(l.moves.back().x, 1.0f, 1e-3f);
    EXPECT_NEAR(l.moves.back().y, 0.0f, 1e-3f);
    in.injectTouchUp(1, {400, 360});
    tw.frame();
    EXPECT_EQ(l.ends.size(), 1u);
    tw.frames(2);
    EXPECT_EQ(l.ends.size(), 1u);
}

}  // namespace
}  // namespace sb
