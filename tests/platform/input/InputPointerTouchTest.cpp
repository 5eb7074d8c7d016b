/*
 * Checks how mouse, fingers, scroll and gamepads appear through one set of per-frame queries.
 * Mouse and touch feed each other: a held primary button shows up as a touch, and the first finger
 * down drives the pointer and button 0. Events are injected, tw.frame() turns them into a
 * snapshot, and the assertions read it. Touches that end stay listed for one more frame so that
 * game code can see how they ended.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

class InputPointer : public ::testing::Test {
  protected:
    test::TestWorld tw;
    Input& in = Input::of(tw.world());
};

TEST_F(InputPointer, MouseActsAsOneTouchWhileItsPrimaryButtonIsHeld) {
    in.injectPointerMove(Vec2(10, 20));
    tw.frame();
    EXPECT_EQ(in.touchCount(), 0) << "hovering is not a touch";

    in.injectPointerDown(0, Vec2(10, 20));
    tw.frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).fingerId, Input::kMouseFingerId);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.touch(0).position, Vec2(10, 20));
    EXPECT_TRUE(in.getPointerButtonDown(0));

    // From (10, 20) to (14, 17) gives a delta of (4, -3), the same for the touch and for the
    // pointer.
    in.injectPointerMove(Vec2(14, 17));
    tw.frame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.touch(0).deltaPosition, Vec2(4, -3));
    EXPECT_EQ(in.pointerDelta(), Vec2(4, -3));
    // The axes are the pixel delta times 0.1 with y negated: 4 becomes 0.4 and -3 becomes 0.3,
    // since pixel y grows downwards.
    EXPECT_FLOAT_EQ(in.pointerAxes().x, 0.4f);
    EXPECT_FLOAT_EQ(in.pointerAxes().y, 0.3f) << "axes grow upwards";

    // Deltas belong to a single frame: without a new move they fall back to zero and the touch
    // turns Stationary.
    tw.frame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(in.touch(0).deltaPosition, Vec2(0));
    EXPECT_EQ(in.pointerDelta(), Vec2(0));

    // The release carries its own position, and that motion still counts: from (14, 17) to (15,
    // 17) gives the ended touch a delta of (1, 0).
    in.injectPointerUp(0, Vec2(15, 17));
    tw.frame();
    ASSERT_EQ(in.touchCount(), 1) << "a lifted touch is seen once, as ended";
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.touch(0).deltaPosition, Vec2(1, 0));
    EXPECT_TRUE(in.getPointerButtonUp(0));
    tw.frame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST_F(InputPointer, OtherMouseButtonsAreNoTouch) {
    // Button 1 is held and readable as a button, but only button 0 makes a touch.
    in.injectPointerDown(1, Vec2(3, 3));
    in.injectPointerDown(7, Vec2(3, 3));  // no such button
    tw.frame();
    EXPECT_TRUE(in.getPointerButton(1));
    EXPECT_FALSE(in.getPointerButton(7));
    EXPECT_FALSE(in.getPointerButton(-1));
    EXPECT_EQ(in.touchCount(), 0);
}

TEST_F(InputPointer, ClickBetweenTwoFramesBeginsThenEnds) {
    in.injectPointerDown(0, Vec2(50, 60));
    // Press and release are both queued before the first frame. The press gets a frame of its own,
    // otherwise code polling once per frame would miss the click.
    in.injectPointerUp(0, Vec2(50, 60));
    tw.frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(in.getPointerButton(0));
    tw.frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    EXPECT_FALSE(in.getPointerButton(0));
}

TEST_F(InputPointer, FirstFingerDrivesThePointerOthersDoNot) {
    in.injectTouchDown(0, Vec2(100, 100));
    in.injectTouchDown(1, Vec2(300, 200));
    tw.frame();
    EXPECT_EQ(in.touchCount(), 2);
    EXPECT_TRUE(in.getPointerButtonDown(0));
    EXPECT_EQ(in.pointerPosition(), Vec2(100, 100));

    // Finger 1 gets its own delta, (310, 190) minus (300, 200), while the pointer stays where
    // finger 0 is.
    in.injectTouchMove(1, Vec2(310, 190));
    tw.frame();
    EXPECT_EQ(in.pointerPosition(), Vec2(100, 100));
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(in.touch(1).phase, TouchPhase::Moved);
    EXPECT_EQ(in.touch(1).deltaPosition, Vec2(10, -10));

    in.injectTouchUp(0, Vec2(100, 100));
    tw.frame();
    EXPECT_TRUE(in.getPointerButtonUp(0));
    tw.frame();
    // Once finger 0 has gone, finger 1 moves to index 0. Indexes shift between frames, so a finger
    // must be followed by its fingerId.
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).fingerId, 1);
    EXPECT_FALSE(in.getPointerButton(0)) << "the second finger does not take the pointer over";
}

TEST_F(InputPointer, TouchesKeepTheOrderTheyWentDownIn) {
    // The higher id goes down first, so sorting by id would swap the two and fail the checks
    // below.
    in.injectTouchDown(5, Vec2(1, 1));
    tw.frame();
    in.injectTouchDown(2, Vec2(2, 2));
    tw.frame();
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.touch(0).fingerId, 5);
    EXPECT_EQ(in.touch(1).fingerId, 2);
}

TEST_F(InputPointer, CanceledTouchReportsCanceledThenGoes) {
    in.injectTouchDown(0, Vec2(1, 1));
    tw.frame();
    in.injectTouchCancel(0);
    tw.frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Canceled);
    tw.frame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST_F(InputPointer, EventsForUnknownFingersAreIgnored) {
    // Only a down event creates a touch. A move or an up for a finger that is not down is dropped
    // and does not reach the pointer button either.
    in.injectTouchMove(9, Vec2(1, 1));
    in.injectTouchUp(9, Vec2(1, 1));
    tw.frame();
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_FALSE(in.getPointerButtonUp(0));
}

TEST_F(InputPointer, OutOfRangeTouchIsAnEmptyCanceledTouch) {
    in.injectTouchDown(0, Vec2(1, 1));
    tw.frame();
    // One touch exists, so 1 is the first index past the end. Bad indexes give a placeholder with
    // id -1, which lets a caller read the result without a range check.
    for (int index : {-1, 1, 1000}) {
        Touch t = in.touch(index);
        EXPECT_EQ(t.fingerId, -1) << index;
        EXPECT_EQ(t.phase, TouchPhase::Canceled) << index;
    }
}

TEST_F(InputPointer, ScrollIsPerFrame) {
    in.injectScroll(Vec2(0, 1));
    // Scroll events within a frame add up, 1 + 2 = 3, and the sum starts again from zero in the
    // next frame.
    in.injectScroll(Vec2(0, 2));
    tw.frame();
    EXPECT_EQ(in.scrollDelta(), Vec2(0, 3));
    tw.frame();
    EXPECT_EQ(in.scrollDelta(), Vec2(0));
}

TEST_F(InputPointer, GamepadsConnectReportAndDisconnect) {
    EXPECT_EQ(in.gamepadAxis(GamepadAxis::LeftX), 0.0f);
    // 7 is the device's id, used for injecting. Reading goes by position in the list, so the same
    // pad is gamepad(0) below.
    in.injectGamepadConnected(7);
    in.injectGamepadAxis(7, GamepadAxis::LeftX, -0.5f);
    // -3 is clamped to 0, the low end of a trigger, whereas the stick above keeps its negative
    // value.
    in.injectGamepadAxis(7, GamepadAxis::RightTrigger, -3.0f);  // triggers stay in 0..1
    in.injectGamepadButton(7, GamepadButton::A, true);
    in.injectGamepadButton(8, GamepadButton::A, true);  // not connected
    tw.frame();
    ASSERT_EQ(in.gamepadCount(), 1);
    const Gamepad* pad = in.gamepad(0);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->id(), 7);
    EXPECT_FLOAT_EQ(pad->axis(GamepadAxis::LeftX), -0.5f);
    EXPECT_FLOAT_EQ(pad->axis(GamepadAxis::RightTrigger), 0.0f);
    EXPECT_TRUE(pad->buttonDown(GamepadButton::A));
    EXPECT_TRUE(in.gamepadButton(GamepadButton::A));
    EXPECT_FALSE(pad->button(GamepadButton::Count));
    EXPECT_EQ(pad->axis(static_cast<GamepadAxis>(-1)), 0.0f);
    // An index outside the list gives a null pointer, so callers have to check it before use.
    EXPECT_EQ(in.gamepad(1), nullptr);
    EXPECT_EQ(in.gamepad(-1), nullptr);

    in.injectGamepadButton(7, GamepadButton::A, false);
    tw.frame();
    // The pad is looked up again by index, so the test does not rely on the earlier pointer still
    // being good after another frame.
    EXPECT_TRUE(in.gamepad(0)->buttonUp(GamepadButton::A));
    in.injectGamepadDisconnected(7);
    tw.frame();
    EXPECT_EQ(in.gamepadCount(), 0);
    EXPECT_FALSE(in.gamepadButton(GamepadButton::A));
}

}  // namespace
}  // namespace sb
