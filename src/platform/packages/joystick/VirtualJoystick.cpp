#include "platform/packages/joystick/VirtualJoystick.h"

#include <cmath>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/packages/joystick/JoystickEvents.h"

namespace sb {

namespace {

Vec2 clampToCircle(Vec2 v) {
    if (!math::isFinite(v.x) || !math::isFinite(v.y)) return Vec2(0);
    float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 1.0f ? v / len : v;
}

Vec3 unitAxis(JoystickAxis axis) {
    switch (axis) {
        case JoystickAxis::X:
            return math::kRight;
        case JoystickAxis::Y:
            return math::kUp;
        case JoystickAxis::Z:
            return math::kForward;
    }
    return Vec3(0);
}

}  // namespace

void VirtualJoystick::hold(Vec2 axes) {
    codeHeld_ = true;
    held_ = true;
    axes_ = clampToCircle(axes);
}

void VirtualJoystick::release() {
    codeHeld_ = false;
    held_ = false;
    pointerId_ = -1;
}

void VirtualJoystick::onDisable() {
    // A stick that goes away while pushed counts as released, so listeners do not keep
    // walking (or looping footsteps) for a stick nobody can let go of any more.
    bool wasMoving = wasMoving_;
    held_ = codeHeld_ = false;
    pointerId_ = -1;
    axes_ = Vec2(0);
    wasMoving_ = false;
    if (wasMoving) JoystickEvents::of(world()).raiseMoveEnd({joystickName, 0, 0});
}

void VirtualJoystick::applyAxis(JoystickAction action, JoystickAxis axis, float speed, float value,
                                float dt) {
    SceneObject* t = target.get();
    if (!t || action == JoystickAction::None || value == 0) return;
    Vec3 delta = unitAxis(axis) * (value * speed * dt);
    t->transform().translate(delta,
                             action == JoystickAction::TranslateWorld ? Space::World : Space::Self);
}

void VirtualJoystick::raise(bool moveEnd) {
    JoystickEvents& events = JoystickEvents::of(world());
    if (moveEnd) {
        events.raiseMoveEnd({joystickName, 0, 0});
    } else {
        events.raiseMove({joystickName, axes_.x, axes_.y});
    }
}

void VirtualJoystick::onFrame() {
    if (!codeHeld_) readInput();
    if (!held_) axes_ = Vec2(0);
    float len = std::sqrt(axes_.x * axes_.x + axes_.y * axes_.y);
    bool offCentre = held_ && len > deadZone;

    if (offCentre) {
        float dt = world().time().deltaTime;
        float hx = horizontalInverted ? -axes_.x : axes_.x;
        float vy = verticalInverted ? -axes_.y : axes_.y;
        applyAxis(horizontalAction, horizontalAxis, horizontalSpeed, hx, dt);
        applyAxis(verticalAction, verticalAxis, verticalSpeed, vy, dt);
        wasMoving_ = true;
        raise(false);
    } else if (!held_ && wasMoving_) {
        // The knob snaps back to the centre on release; the event reports the centred stick.
        wasMoving_ = false;
        raise(true);
    }
    if (SceneObject* k = knob.get())
        k->transform().setLocalPosition(Vec3(axes_.x * radius, axes_.y * radius, 0));
}

void VirtualJoystick::readInput() {}

SB_REFLECT(VirtualJoystick, Behaviour) {
    r.field("joystickName", &VirtualJoystick::joystickName);
    r.field("target", &VirtualJoystick::target);
    r.field("radius", &VirtualJoystick::radius);
    r.field("deadZone", &VirtualJoystick::deadZone);
    r.field("playerStick", &VirtualJoystick::playerStick);
    r.field("horizontalAction", &VirtualJoystick::horizontalAction);
    r.field("horizontalAxis", &VirtualJoystick::horizontalAxis);
    r.field("horizontalSpeed", &VirtualJoystick::horizontalSpeed);
    r.field("horizontalInverted", &VirtualJoystick::horizontalInverted);
    r.field("verticalAction", &VirtualJoystick::verticalAction);
    r.field("verticalAxis", &VirtualJoystick::verticalAxis);
    r.field("verticalSpeed", &VirtualJoystick::verticalSpeed);
    r.field("verticalInverted", &VirtualJoystick::verticalInverted);
    r.field("knob", &VirtualJoystick::knob);
}

}  // namespace sb
