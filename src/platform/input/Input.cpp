/*
 * Collects input events in a queue and turns them into one steady snapshot per frame. The inject
 * functions check and queue; update() then clears last frame's edges, applies the queue in order
 * and rebuilds the touch list and pointer delta, which the queries read until the next update.
 * Within one snapshot a key, button or finger changes at most once, so a press and release
 * arriving together show up in two successive frames instead of cancelling out. Mouse and touch
 * mirror each other: the primary button makes a touch, and the first finger drives the pointer and
 * button 0.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace sb {
namespace {

// One value for the whole process, shared by every World's Input; Desktop until setPlatform is
// called.
Platform gPlatform = Platform::Desktop;

// The first half of a Control. It keeps key 3 and finger 3 apart when both are in the same set.
enum ControlKind : int { kKeyControl, kButtonControl, kFingerControl, kPadControl };

// Value 0 is refused along with those past the end, so usable key indexes run from 1 to kKeyCount
// - 1.
bool validKey(Key k) {
    return static_cast<int>(k) > 0 && static_cast<int>(k) < kKeyCount;
}

}  // namespace

Input::Input() = default;

Input::~Input() {
    closeControllers();
}

// The World owns the Input made here, so the reference lasts no longer than the World does.
Input& Input::of(World& world) {
    if (Input* in = world.system<Input>()) return *in;
    return world.addSystem<Input>();
}

Platform Input::platform() {
    return gPlatform;
}

void Input::setPlatform(Platform platform) {
    gPlatform = platform;
}

void Input::setScreenSize(int width, int height) {
    // Each side is at least 1: a size of 0 by 720 is stored as 1 by 720.
    screenSize_ = Vec2(std::max(width, 1), std::max(height, 1));
}

// --- Injection ------------------------------------------------------------------------------

void Input::injectKeyDown(Key key) {
    // Bad keys are dropped here because apply() uses the code as an array index without checking
    // it again.
    if (validKey(key)) push({EventType::KeyDown, static_cast<int>(key)});
}

void Input::injectKeyUp(Key key) {
    if (validKey(key)) push({EventType::KeyUp, static_cast<int>(key)});
}

void Input::injectPointerMove(Vec2 position) {
    push({EventType::PointerMove, 0, 0, position});
}

void Input::injectPointerDown(int button, Vec2 position) {
    if (button >= 0 && button < kPointerButtons)
        push({EventType::PointerDown, button, 0, position});
}

void Input::injectPointerUp(int button, Vec2 position) {
    if (button >= 0 && button < kPointerButtons) push({EventType::PointerUp, button, 0, position});
}

void Input::injectScroll(Vec2 delta) {
    // The event's position field carries the scroll amount.
    push({EventType::Scroll, 0, 0, delta});
}

void Input::injectTouchDown(int fingerId, Vec2 position) {
    push({EventType::TouchDown, 0, fingerId, position});
}

void Input::injectTouchMove(int fingerId, Vec2 position) {
    push({EventType::TouchMove, 0, fingerId, position});
}

void Input::injectTouchUp(int fingerId, Vec2 position) {
    push({EventType::TouchUp, 0, fingerId, position});
}

void Input::injectTouchCancel(int fingerId) {
    push({EventType::TouchCancel, 0, fingerId});
}

void Input::injectGamepadConnected(int id) {
    push({EventType::PadConnected, 0, id});
}

void Input::injectGamepadDisconnected(int id) {
    push({EventType::PadDisconnected, 0, id});
}

void Input::injectGamepadButton(int id, GamepadButton button, bool down) {
    int b = static_cast<int>(button);
    if (b < 0 || b >= kGamepadButtonCount) return;
    push({down ? EventType::PadButtonDown : EventType::PadButtonUp, b, id});
}

void Input::injectGamepadAxis(int id, GamepadAxis axis, float value) {
    int a = static_cast<int>(axis);
    // NaN has to be refused before the clamp, which would pass it through unchanged.
    if (a < 0 || a >= kGamepadAxisCount || !std::isfinite(value)) return;
    const float lo =
        (axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger) ? 0.0f : -1.0f;
    // A trigger value of -0.5 is queued as 0, a stick value of -1.5 as -1.
    push({EventType::PadAxis, a, id, Vec2(0), std::clamp(value, lo, 1.0f)});
}

void Input::injectReleaseAll() {
    push({EventType::ReleaseAll});
}

void Input::injectFocus(bool focused) {
    // Repeated notices of the same state stop here, so losing focus queues one release however
    // often it is reported.
    if (focused == focused_) return;
    focused_ = focused;
    // The release goes through the queue, behind events already waiting, so that those are applied
    // first and then released.
    if (!focused) injectReleaseAll();
}

// --- Snapshot -------------------------------------------------------------------------------

void Input::update(World& world) {
    const int64_t frame = world.time().frameCount;
    // A second call in the same frame must change nothing: it would clear the down and up edges
    // before everyone had read them.
    if (frame == lastFrame_) return;
    lastFrame_ = frame;

    keyDown_.fill(false);
    keyUp_.fill(false);
    buttonDown_.fill(false);
    buttonUp_.fill(false);
    scroll_ = Vec2(0);
    for (Gamepad& g : gamepads_) {
        g.down_.fill(false);
        g.up_.fill(false);
    }
    // A touch that ended stays in the list for the one snapshot that reports its end and is
    // dropped at the start of the next.
    live_.erase(std::remove_if(live_.begin(), live_.end(),
                               [](const LiveTouch& t) {
                                   return t.touch.phase == TouchPhase::Ended ||
                                          t.touch.phase == TouchPhase::Canceled;
                               }),
                live_.end());
    // Surviving touches start as Stationary, with their position kept as the base for this frame's
    // delta; the events below may change both position and phase.
    for (LiveTouch& t : live_) {
        t.lastFrame = t.touch.position;
        t.touch.phase = TouchPhase::Stationary;
    }

    // An event that has to wait holds back every later event of the same control, so that
    // each control sees its events in order.
    std::set<Control> changed;
    // Take down, up, down of one key in a single frame. The first down is applied, the up has to
    // wait, and the second down waits behind it. Were that down tried at once, it would look like
    // a repeat of a held key and be lost. The three events land in three successive snapshots.
    std::set<Control> deferred;
    bool deferAll = false;
    std::vector<Event> later;
    std::vector<Event> events = std::move(queue_);
    queue_.clear();
    for (const Event& e : events) {
        std::optional<Control> c = controlOf(e);
        if (deferAll || (c && deferred.count(*c))) {
            later.push_back(e);
            continue;
        }
        if (apply(e, changed)) continue;
        later.push_back(e);
        if (c) {
            deferred.insert(*c);
        } else {
            // Of the events without a control, ReleaseAll is the one that can be refused.
            // Everything after it waits too; a key pressed after the release would otherwise be
            // let go when the release is tried again.
            deferAll = true;
        }
    }
    // Waiting events go back first, so whatever is injected before the next update lines up behind
    // them.
    queue_ = std::move(later);

    // Movement is judged once, from the net distance over the frame: a finger going from 10 to 14
    // and back to 10 stays Stationary. A touch that began this frame has a delta of 0 and stays
    // Began even if it has moved since; an ended one keeps its phase but still gets its delta.
    for (LiveTouch& t : live_) {
        t.touch.deltaPosition =
            t.touch.phase == TouchPhase::Began ? Vec2(0) : t.touch.position - t.lastFrame;
        if (t.touch.phase == TouchPhase::Stationary && t.touch.deltaPosition != Vec2(0))
            t.touch.phase = TouchPhase::Moved;
    }
    touches_.clear();
    for (const LiveTouch& t : live_)
        touches_.push_back(t.touch);
    // This is the net movement, including jumps: a finger landing at x 300 while the pointer was
    // at x 100 gives a delta of 200.
    pointerDelta_ = pointer_ - pointerAtLastFrame_;
    pointerAtLastFrame_ = pointer_;
}

// Names the control whose events must stay in order. Moves of the pointer, scrolling, pad axes and
// pad connections have none, so a waiting key or button does not hold them back.
std::optional<Input::Control> Input::controlOf(const Event& e) {
    switch (e.type) {
        case EventType::KeyDown:
        case EventType::KeyUp:
            return Control{kKeyControl, e.code};
        case EventType::PointerDown:
        case EventType::PointerUp:
            return Control{kButtonControl, e.code};
        case EventType::TouchDown:
        case EventType::TouchMove:
        case EventType::TouchUp:
        case EventType::TouchCancel:
            return Control{kFingerControl, e.id};
        case EventType::PadButtonDown:
        case EventType::PadButtonUp:
            // The low 8 bits hold the button and the rest the pad, so button 1 of pad 2 becomes
            // 513. apply() and releaseAll() build the same number and must keep doing so, or a pad
            // button could change twice in one snapshot.
            return Control{kPadControl, (int64_t{e.id} << 8) | e.code};
        default:
            return std::nullopt;
    }
}

// Tests and claims in one step: true for the first change of this control in the snapshot, false
// afterwards.
bool Input::changeOnce(std::set<Control>& changed, Control c) {
    return changed.insert(c).second;
}

// Applies one event to the snapshot. True means the event is used up, including when it had
// nothing to do; false means it must be tried again next frame. Apart from ReleaseAll, a refused
// event leaves the state untouched, so the checks come before the changes.
bool Input::apply(const Event& e, std::set<Control>& changed) {
    switch (e.type) {
        case EventType::KeyDown:
        case EventType::KeyUp: {
            const bool down = e.type == EventType::KeyDown;
            if (keyHeld_[e.code] == down) return true;  // a repeat, or nothing to release
            if (!changeOnce(changed, {kKeyControl, e.code})) return false;
            keyHeld_[e.code] = down;
            (down ? keyDown_ : keyUp_)[e.code] = true;
            return true;
        }
        case EventType::PointerMove:
            pointer_ = e.position;
            // The mouse's touch follows the pointer while button 0 is held, unless a finger is
            // driving the pointer.
            if (buttonHeld_[0] && primaryFinger_ < 0) moveTouch(kMouseFingerId, e.position);
            return true;
        case EventType::PointerDown:
        case EventType::PointerUp: {
            const bool down = e.type == EventType::PointerDown;
            if (buttonHeld_[e.code] == down) {
                pointer_ = e.position;
                return true;
            }
            // Only looked up here, not claimed yet: the touch step below may still refuse, and a
            // claim made too early would mark a change that did not happen.
            if (changed.count({kButtonControl, e.code})) return false;
            if (e.code == 0 && primaryFinger_ < 0) {
                // The mouse's touch changes with its button, in the same snapshot.
                bool ok = down ? beginTouch(kMouseFingerId, e.position, changed)
                               : endTouch(kMouseFingerId, e.position, TouchPhase::Ended, changed);
                if (!ok) return false;
            }
            changed.insert({kButtonControl, e.code});
            pointer_ = e.position;
            buttonHeld_[e.code] = down;
            (down ? buttonDown_ : buttonUp_)[e.code] = true;
            return true;
        }
        case EventType::Scroll:
            scroll_ += e.position;
            return true;
        case EventType::TouchDown: {
            // A second down for a finger already on the screen is ignored.
            if (findLiveTouch(e.id)) return true;
            // The finger takes the pointer only if no other finger or mouse press has it. Later
            // fingers are plain touches, and they do not inherit the pointer when the first one
            // lifts.
            const bool drivesPointer = primaryFinger_ < 0 && !buttonHeld_[0];
            // The event's own control is the finger, so button 0 needs its own check. It comes
            // before beginTouch, which would otherwise add a touch for an event that then has to
            // wait.
            if (drivesPointer && changed.count({kButtonControl, 0})) return false;
            if (!beginTouch(e.id, e.position, changed)) return false;
            if (drivesPointer) {
                primaryFinger_ = e.id;
                changed.insert({kButtonControl, 0});
                pointer_ = e.position;
                buttonHeld_[0] = true;
                buttonDown_[0] = true;
            }
            return true;
        }
        case EventType::TouchMove:
            moveTouch(e.id, e.position);
            if (e.id == primaryFinger_) pointer_ = e.position;
            return true;
        case EventType::TouchUp:
        case EventType::TouchCancel: {
            LiveTouch* t = findLiveTouch(e.id);
            if (!t) return true;
            // A cancel brings no position, so the touch ends where it was last seen.
            const Vec2 at = e.type == EventType::TouchUp ? e.position : t->touch.position;
            const bool primary = e.id == primaryFinger_;
            if (primary && changed.count({kButtonControl, 0})) return false;
            const TouchPhase phase =
                e.type == EventType::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
            if (!endTouch(e.id, at, phase, changed)) return false;
            if (primary) {
                primaryFinger_ = -1;
                changed.insert({kButtonControl, 0});
                pointer_ = at;
                buttonHeld_[0] = false;
                buttonUp_[0] = true;
            }
            return true;
        }
        case EventType::PadConnected:
            // Connecting an id already listed keeps that pad and its held buttons.
            if (!findGamepad(e.id)) {
                Gamepad g;
                g.id_ = e.id;
                gamepads_.push_back(g);
            }
            return true;
        case EventType::PadDisconnected:
            // The pad goes with its state, so no up edges are reported for buttons it held. The
            // remaining pads keep their order.
            gamepads_.erase(std::remove_if(gamepads_.begin(), gamepads_.end(),
                                           [&](const Gamepad& g) { return g.id_ == e.id; }),
                            gamepads_.end());
            return true;
        case EventType::PadButtonDown:
        case EventType::PadButtonUp: {
            Gamepad* g = findGamepad(e.id);
            // Button and axis events for a pad that is not listed are used up without effect.
            if (!g) return true;
            const bool down = e.type == EventType::PadButtonDown;
            if (g->held_[e.code] == down) return true;
            if (!changeOnce(changed, {kPadControl, (int64_t{e.id} << 8) | e.code})) return false;
            g->held_[e.code] = down;
            (down ? g->down_ : g->up_)[e.code] = true;
            return true;
        }
        case EventType::PadAxis:
            if (Gamepad* g = findGamepad(e.id)) g->axes_[e.code] = e.value;
            return true;
        case EventType::ReleaseAll:
            return releaseAll(changed);
    }
    return true;
}

bool Input::beginTouch(int fingerId, Vec2 position, std::set<Control>& changed) {
    if (!changeOnce(changed, {kFingerControl, fingerId})) return false;
    LiveTouch t;
    t.touch.fingerId = fingerId;
    t.touch.position = position;
    t.touch.phase = TouchPhase::Began;
    t.lastFrame = position;
    live_.push_back(t);
    return true;
}

// Ending only marks the touch; update() removes it one frame later. A finger with no live touch
// counts as done.
bool Input::endTouch(int fingerId, Vec2 position, TouchPhase phase, std::set<Control>& changed) {
    LiveTouch* t = findLiveTouch(fingerId);
    if (!t) return true;
    if (!changeOnce(changed, {kFingerControl, fingerId})) return false;
    t->touch.position = position;
    t->touch.phase = phase;
    return true;
}

void Input::moveTouch(int fingerId, Vec2 position) {
    // The phase is left alone, since update() works out Moved from the whole frame's distance.
    if (LiveTouch* t = findLiveTouch(fingerId)) t->touch.position = position;
}

// Releases what can be released in this snapshot; waits for the next one if something it
// would release already changed in this one.
bool Input::releaseAll(std::set<Control>& changed) {
    bool complete = true;
    for (int k = 1; k < kKeyCount; ++k) {
        if (!keyHeld_[k]) continue;
        // A key pressed in this same snapshot stays held until the next one, so its down edge is
        // seen before its up edge. When the release is tried again, controls already let go are
        // skipped as no longer held.
        if (!changeOnce(changed, {kKeyControl, k})) {
            complete = false;
            continue;
        }
        keyHeld_[k] = false;
        keyUp_[k] = true;
    }
    for (LiveTouch& t : live_) {
        if (t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled) continue;
        if (!changeOnce(changed, {kFingerControl, t.touch.fingerId})) {
            complete = false;
            continue;
        }
        // Touches are canceled rather than ended, so a reader can tell a forced release from a
        // lifted finger.
        t.touch.phase = TouchPhase::Canceled;
    }
    for (int b = 0; b < kPointerButtons; ++b) {
        if (!buttonHeld_[b]) continue;
        if (!changeOnce(changed, {kButtonControl, b})) {
            complete = false;
            continue;
        }
        buttonHeld_[b] = false;
        buttonUp_[b] = true;
        // Frees the pointer, so that the next finger to land can drive it.
        if (b == 0) primaryFinger_ = -1;
    }
    for (Gamepad& g : gamepads_) {
        for (int b = 0; b < kGamepadButtonCount; ++b) {
            if (!g.held_[b]) continue;
            if (!changeOnce(changed, {kPadControl, (int64_t{g.id_} << 8) | b})) {
                complete = false;
                continue;
            }
            g.held_[b] = false;
            g.up_[b] = true;
        }
    }
    return complete;
}

// Touches that ended this frame are passed over, though they are still in the list: their finger
// counts as lifted.
Input::LiveTouch* Input::findLiveTouch(int fingerId) {
    for (LiveTouch& t : live_) {
        if (t.touch.fingerId == fingerId && t.touch.phase != TouchPhase::Ended &&
            t.touch.phase != TouchPhase::Canceled)
            return &t;
    }
    return nullptr;
}

Gamepad* Input::findGamepad(int id) {
    for (Gamepad& g : gamepads_) {
        if (g.id_ == id) return &g;
    }
    return nullptr;
}

// --- Queries --------------------------------------------------------------------------------

bool Input::getKey(Key key) const {
    // The held state includes the frame of the press, when getKeyDown is true as well.
    return validKey(key) && keyHeld_[static_cast<int>(key)];
}

bool Input::getKeyDown(Key key) const {
    return validKey(key) && keyDown_[static_cast<int>(key)];
}

bool Input::getKeyUp(Key key) const {
    return validKey(key) && keyUp_[static_cast<int>(key)];
}

// Looks at keys alone; pointer buttons, touches and pads do not count.
bool Input::anyKey() const {
    return std::find(keyHeld_.begin(), keyHeld_.end(), true) != keyHeld_.end();
}

bool Input::anyKeyDown() const {
    return std::find(keyDown_.begin(), keyDown_.end(), true) != keyDown_.end();
}

bool Input::getPointerButton(int button) const {
    return button >= 0 && button < kPointerButtons && buttonHeld_[button];
}

bool Input::getPointerButtonDown(int button) const {
    return button >= 0 && button < kPointerButtons && buttonDown_[button];
}

bool Input::getPointerButtonUp(int button) const {
    return button >= 0 && button < kPointerButtons && buttonUp_[button];
}

Touch Input::touch(int index) const {
    // An index out of range gives a default Touch rather than an error.
    if (index < 0 || index >= touchCount()) return Touch{};
    return touches_[index];
}

const Gamepad* Input::gamepad(int index) const {
    if (index < 0 || index >= gamepadCount()) return nullptr;
    // Points into the pad list, which changes as pads connect and disconnect, so ask again after
    // each update instead of keeping it.
    return &gamepads_[index];
}

float Input::gamepadAxis(GamepadAxis axis) const {
    // Reads the pad that has been connected longest; when it disconnects, the next in the list
    // takes its place.
    return gamepads_.empty() ? 0.0f : gamepads_.front().axis(axis);
}

bool Input::gamepadButton(GamepadButton button) const {
    return !gamepads_.empty() && gamepads_.front().button(button);
}

}  // namespace sb
