/*
 * Turns keys, pad buttons and a mouse button into a press and release of one on-screen button
 * through UiSystem. Each frame first settles whether the mouse press counts, then either starts a
 * press or checks whether the one it holds must end. holding_ pairs each successful press with a
 * single release.
 */
#include "platform/ui/KeyShortcut.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "platform/input/InputCodecs.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

namespace sb {

SB_REFLECT(KeyShortcut, Behaviour) {
    r.field("keys", &KeyShortcut::keys).describe("Keys that work the button as a finger would");
    r.field("padButtons", &KeyShortcut::padButtons)
        .describe("Game-controller buttons that work the button");
    r.field("mouseButton", &KeyShortcut::mouseButton)
        .describe("Mouse button that works it: 0 primary, 1 secondary, 2 middle, -1 none");
    r.field("button", &KeyShortcut::button)
        .describe("The button it works (unset: the one on its own object)");
}

void KeyShortcut::onStart() {
    if (!button) button = object().component<Button>();
}

bool KeyShortcut::canPress() const {
    return button && UiSystem::of(world()).reachable(world(), *button);
}

// The tests come in as member pointers, so one search serves both "went down this frame" and "is
// held"; one match on any connected pad is enough.
bool KeyShortcut::anyOf(bool (Input::*key)(Key) const,
                        bool (Gamepad::*pad)(GamepadButton) const) const {
    const Input& in = Input::of(world());
    if (std::any_of(keys.begin(), keys.end(), [&](Key k) { return (in.*key)(k); })) return true;
    for (int i = 0; i < in.gamepadCount(); ++i) {
        const Gamepad* g = in.gamepad(i);
        if (std::any_of(padButtons.begin(), padButtons.end(),
                        [&](GamepadButton b) { return (g->*pad)(b); }))
            return true;
    }
    return false;
}

void KeyShortcut::onFrame() {
    World& w = world();
    Input& in = Input::of(w);
    if (mouseButton >= 0) {
        if (in.getPointerButtonDown(mouseButton)) {
            const UiHit hit = UiSystem::of(w).hitTest(w, in.pointerPosition());
            // Decided once, when the mouse button goes down: dragging onto a control later does
            // not cancel the hold, and dragging off one does not start it.
            mouseHeld_ = !hit.button && !hit.slider;
        } else if (!in.getPointerButton(mouseButton)) {
            mouseHeld_ = false;
        }
    }
    const bool pressedNow = anyOf(&Input::getKeyDown, &Gamepad::buttonDown) ||
                            (mouseHeld_ && in.getPointerButtonDown(mouseButton));
    if (!holding_) {
        // Reachability matters only at the start. A key that goes down while the button is covered
        // does nothing, even if it is still held when the cover goes away.
        if (pressedNow && canPress()) {
            holding_ = UiSystem::of(w).press(*button);
        }
        return;
    }
    // The UI lets go of a press whose button is hidden or switched off; follow it.
    if (!(mouseHeld_ || anyOf(&Input::getKey, &Gamepad::button)) || !button || !button->isPressed())
        letGo();
}

void KeyShortcut::onDisable() {
    // Without this the button would stay pressed when the shortcut is switched off in mid-press.
    letGo();
    mouseHeld_ = false;
}

void KeyShortcut::letGo() {
    // The button may have gone during the hold; the flag is cleared all the same.
    if (holding_ && button) UiSystem::of(world()).release(*button);
    holding_ = false;
}

}  // namespace sb
