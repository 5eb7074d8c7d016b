#pragma once

#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"

namespace sb {

// What one axis of a stick does to the stick's target object.
enum class JoystickAction : int {
    None = 0,
    TranslateWorld = 1,  // move the target along a world axis
    TranslateLocal = 2,  // move it along one of its own axes
};
enum class JoystickAxis : int { X = 0, Y = 1, Z = 2 };

// An on-screen stick. Sits on a UI object; a finger or the mouse that goes down on it (inside
// its rectangle, or within `radius` of its pivot) drags the knob, up to `radius` reference
// pixels from the pivot. While off centre it raises
// move events (every frame) with its name and axis values; on release it raises one move-end.
// Each axis can translate `target`: axis value × speed × frame time along the chosen axis.
// The stick marked `playerStick` also follows WASD/arrow keys and a gamepad's left stick, as a
// finger would: only while the stick is shown and not covered (by a dialog, say).
class VirtualJoystick : public Behaviour {
  public:
    std::string joystickName = "playerjoystick";
    Ref<SceneObject> target;
    float radius = 80.0f;      // knob travel, in pixels
    float deadZone = 0.05f;    // axis values below this (in length) count as centred
    bool playerStick = false;  // keyboard and gamepad drive this stick on desktop

    JoystickAction horizontalAction = JoystickAction::None;
    JoystickAxis horizontalAxis = JoystickAxis::X;
    float horizontalSpeed = 10.0f;
    bool horizontalInverted = false;

    JoystickAction verticalAction = JoystickAction::None;
    JoystickAxis verticalAxis = JoystickAxis::Z;
    float verticalSpeed = 10.0f;
    bool verticalInverted = false;

    Ref<SceneObject> knob;  // UI object moved with the stick (optional)

    void setHorizontal(JoystickAction action, JoystickAxis axis) {
        horizontalAction = action;
        horizontalAxis = axis;
    }
    void setVertical(JoystickAction action, JoystickAxis axis) {
        verticalAction = action;
        verticalAxis = axis;
    }

    // The stick's current axes, each in [-1, 1].
    Vec2 axes() const { return axes_; }
    // A gamepad stick closer to its centre than this counts as untouched.
    static constexpr float kGamepadDeadZone = 0.2f;
    bool held() const { return held_; }

    // Drives the stick from code (tests, automation): a held stick at `axes` (clamped to the
    // unit circle), and its release. Input from touches, mouse and keys does the same.
    void hold(Vec2 axes);
    void release();

    void onDisable() override;
    void onFrame() override;

  private:
    void readInput();
    // A window position as a stick deflection (1 = the knob's full travel); nothing when the
    // stick is not on a shown canvas.
    std::optional<Vec2> stickPoint(Vec2 windowPos) const;
    // Whether a finger going down there takes hold of the stick.
    bool grabs(Vec2 windowPos) const;
    void applyAxis(JoystickAction action, JoystickAxis axis, float speed, float value, float dt);
    void raise(bool moveEnd);

    Vec2 axes_{0};
    bool held_ = false;       // set through hold()/release() or by input this frame
    bool codeHeld_ = false;   // hold() from code keeps the stick held until release()
    bool wasMoving_ = false;  // a move was raised since the last move-end
    int pointerId_ = -1;      // the finger dragging the knob (-2: the mouse)
};

}  // namespace sb
