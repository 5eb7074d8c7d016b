/*
 * Turns a finger, the mouse, keys or a gamepad into one deflection inside the unit circle, then
 * moves an object with it and tells listeners. Each frame, onFrame() first has readInput() refresh
 * held_ and axes_, unless hold() has taken the stick over from code. It then translates the
 * target, raises a move or a move-end through JoystickEvents and places the knob. pointerId_
 * remembers the finger between frames, and wasMoving_ pairs a run of moves with one move-end,
 * whether that comes from onFrame() or from onDisable().
 */
#include "platform/packages/joystick/VirtualJoystick.h"

#include <cmath>
#include <optional>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/packages/joystick/JoystickEvents.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace sb {

namespace {

// Longer vectors keep their direction and shrink to length 1: (3, 4) has length 5 and becomes
// (0.6, 0.8). A NaN or infinite component gives the centre, so it cannot reach the target's
// position or the events.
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
    // Reached when the value is none of the three enumerators, for instance one cast from a
    // number; the target then does not move.
    return Vec3(0);
}

}  // namespace

// Nothing moves and no event goes out here; the next onFrame() does both. codeHeld_ makes that
// frame skip readInput(), which would otherwise overwrite axes_.
void VirtualJoystick::hold(Vec2 axes) {
    codeHeld_ = true;
    held_ = true;
    axes_ = clampToCircle(axes);
}

// axes_ and wasMoving_ are left for the next onFrame(), which centres the stick and raises the
// move-end unless input holds it by then. A finger still down has to be lifted and put down again,
// since readInput() takes hold only of touches that have just begun.
void VirtualJoystick::release() {
    codeHeld_ = false;
    held_ = false;
    pointerId_ = -1;
}

void VirtualJoystick::onDisable() {
    // A stick that goes away while pushed counts as released, so listeners do not keep
    // walking (or looping footsteps) for a stick nobody can let go of any more.
    bool wasMoving = wasMoving_;
    // State is cleared before the event is raised, so a handler asking this stick for held() or
    // axes() finds it released and centred.
    held_ = codeHeld_ = false;
    pointerId_ = -1;
    axes_ = Vec2(0);
    wasMoving_ = false;
    if (wasMoving) JoystickEvents::of(world()).raiseMoveEnd({joystickName, 0, 0});
}

void VirtualJoystick::applyAxis(JoystickAction action, JoystickAxis axis, float speed, float value,
                                float dt) {
    SceneObject* t = target.get();
    // One axis can be exactly 0 while the other is deflected, so this check is made per axis.
    if (!t || action == JoystickAction::None || value == 0) return;
    // With value 0.5, speed 10 and a frame of 0.02 s the target moves 0.1 units.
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
    // Input comes first so that the rest of the frame works on this frame's deflection, not the
    // previous one.
    if (!codeHeld_) readInput();
    if (!held_) axes_ = Vec2(0);
    float len = std::sqrt(axes_.x * axes_.x + axes_.y * axes_.y);
    // Resting inside the dead zone while held raises neither event: with deadZone 0.05, axes of
    // (0.03, 0.03) have length 0.042 and count as centred. The move-end waits for the actual
    // release.
    bool offCentre = held_ && len > deadZone;

    if (offCentre) {
        float dt = world().time().deltaTime;
        // Inversion affects the target's movement alone; the events and the knob use axes_ as they
        // are.
        float hx = horizontalInverted ? -axes_.x : axes_.x;
        float vy = verticalInverted ? -axes_.y : axes_.y;
        applyAxis(horizontalAction, horizontalAxis, horizontalSpeed, hx, dt);
        applyAxis(verticalAction, verticalAxis, verticalSpeed, vy, dt);
        // Set before the event goes out, so that if a handler causes onDisable() to run, it still
        // finds a move to end.
        wasMoving_ = true;
        raise(false);
    } else if (!held_ && wasMoving_) {
        // The knob snaps back to the centre on release; the event reports the centred stick.
        wasMoving_ = false;
        raise(true);
    }
    // The knob follows axes_ even inside the dead zone. At radius 80 an axis value of 0.5 puts it
    // 40 pixels from the pivot.
    if (SceneObject* k = knob.get())
        k->transform().setLocalPosition(Vec3(axes_.x * radius, axes_.y * radius, 0));
}

std::optional<Vec2> VirtualJoystick::stickPoint(Vec2 windowPos) const {
    // The knob's travel is in the UI's reference pixels, like the stick's rectangle.
    auto local = UiSystem::of(world()).screenToLocal(world(), object(), windowPos);
    // Written as a negated comparison so that a NaN radius is turned away along with zero and
    // negative ones, before the division.
    if (!local || !(radius > 0)) return std::nullopt;
    // The result is not clamped: grabs() needs the true length to tell inside from outside, and
    // readInput() clamps later.
    return *local / radius;
}

bool VirtualJoystick::grabs(Vec2 windowPos) const {
    // A finger on a dialog or a button drawn over the stick presses that, not the stick.
    if (!UiSystem::of(world()).reaches(world(), object(), windowPos)) return false;
    auto p = stickPoint(windowPos);
    // This also means a stick without a positive radius cannot be taken by its rectangle.
    if (!p) return false;
    if (glm::length(*p) <= 1.0f) return true;
    // Anywhere on the stick's own rectangle counts too.
    auto local = UiSystem::of(world()).screenToLocal(world(), object(), windowPos);
    const UiRect* rect = component<UiRect>();
    if (!local || !rect) return false;
    // Bounds are measured from the pivot: a width of 200 spans -100 to 100 with pivot 0.5, and 0
    // to 200 with pivot 0.
    Vec2 lo = -rect->pivot * rect->size;
    Vec2 hi = (Vec2(1) - rect->pivot) * rect->size;
    return local->x >= lo.x && local->x <= hi.x && local->y >= lo.y && local->y <= hi.y;
}

void VirtualJoystick::readInput() {
    Input& in = Input::of(world());

    // A finger (or the mouse, which Input reports as a touch) that went down on the stick
    // drags it until it is lifted.
    Vec2 fromPointer(0);
    bool pointerHeld = false;
    // A new finger is looked for only while none is held, so a second touch cannot steal the
    // stick, and a finger sliding in from elsewhere does not count.
    if (pointerId_ == -1) {
        for (const Touch& t : in.touches()) {
            if (t.phase == TouchPhase::Began && grabs(t.position)) {
                pointerId_ = t.fingerId;
                break;
            }
        }
    }
    if (pointerId_ != -1) {
        const Touch* mine = nullptr;
        // The touch is looked up by id again each frame; one taken just above is found here too
        // and deflects the stick in the same frame.
        for (const Touch& t : in.touches()) {
            if (t.fingerId == pointerId_) mine = &t;
        }
        auto p = mine ? stickPoint(mine->position) : std::nullopt;
        // A finger missing from the list counts as lifted, as does a position that no longer maps
        // onto the stick.
        if (!mine || mine->phase == TouchPhase::Ended || mine->phase == TouchPhase::Canceled ||
            !p) {
            pointerId_ = -1;
        } else {
            fromPointer = *p;
            pointerHeld = true;
        }
    }

    Vec2 fromKeys(0);
    bool keysHeld = false;
    if (playerStick) {
        auto key = [&](Key a, Key b) { return in.getKey(a) || in.getKey(b); };
        fromKeys.x =
            (key(Key::D, Key::Right) ? 1.0f : 0.0f) - (key(Key::A, Key::Left) ? 1.0f : 0.0f);
        fromKeys.y = (key(Key::W, Key::Up) ? 1.0f : 0.0f) - (key(Key::S, Key::Down) ? 1.0f : 0.0f);
        Vec2 pad(in.gamepadAxis(GamepadAxis::LeftX), in.gamepadAxis(GamepadAxis::LeftY));
        // Keys and pad add up and are clamped below: D with the pad at 0.5 gives 1.5, which
        // becomes 1.
        if (glm::length(pad) > kGamepadDeadZone) fromKeys += pad;
        // Keys and the pad stand for a finger on the stick, so they count only where a finger
        // could take it: not behind a dialog that covers it.
        if (fromKeys != Vec2(0) && !UiSystem::of(world()).uncovered(world(), object()))
            fromKeys = Vec2(0);
        keysHeld = fromKeys != Vec2(0);
    }

    // A finger wins over keys and pad outright; they are not mixed. W and D together give (1, 1),
    // clamped to about (0.71, 0.71), so diagonals are no faster.
    held_ = pointerHeld || keysHeld;
    axes_ = clampToCircle(pointerHeld ? fromPointer : fromKeys);
}

// Settings only: the deflection, the held flags and the finger's id are runtime state and stay out
// of the list.
SB_REFLECT(VirtualJoystick, Behaviour) {
    r.field("joystickName", &VirtualJoystick::joystickName)
        .describe("The stick's name in its move events (\"playerjoystick\", ...)");
    r.field("target", &VirtualJoystick::target)
        .describe("The object the stick's axis actions move");
    r.field("radius", &VirtualJoystick::radius)
        .describe("How far the knob travels from the pivot, in reference pixels");
    r.field("deadZone", &VirtualJoystick::deadZone)
        .describe("Axis values shorter than this count as centred");
    r.field("playerStick", &VirtualJoystick::playerStick)
        .describe("The keyboard and gamepad drive this stick on desktop");
    r.field("horizontalAction", &VirtualJoystick::horizontalAction)
        .describe(
            "What the horizontal axis does to the target: None, TranslateWorld or TranslateLocal");
    r.field("horizontalAxis", &VirtualJoystick::horizontalAxis)
        .describe("The target's axis the horizontal deflection moves along (X, Y or Z)");
    r.field("horizontalSpeed", &VirtualJoystick::horizontalSpeed)
        .describe("Metres per second at full horizontal deflection");
    r.field("horizontalInverted", &VirtualJoystick::horizontalInverted)
        .describe("The horizontal axis moves the other way");
    r.field("verticalAction", &VirtualJoystick::verticalAction)
        .describe(
            "What the vertical axis does to the target: None, TranslateWorld or TranslateLocal");
    r.field("verticalAxis", &VirtualJoystick::verticalAxis)
        .describe("The target's axis the vertical deflection moves along (X, Y or Z)");
    r.field("verticalSpeed", &VirtualJoystick::verticalSpeed)
        .describe("Metres per second at full vertical deflection");
    r.field("verticalInverted", &VirtualJoystick::verticalInverted)
        .describe("The vertical axis moves the other way");
    r.field("knob", &VirtualJoystick::knob)
        .describe("The UI object moved with the stick (optional)");
}

}  // namespace sb
