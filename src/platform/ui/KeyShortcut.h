#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/input/Gamepad.h"
#include "platform/input/Key.h"

namespace sb {

class Button;
class Gamepad;
class Input;

// Keys, game-controller buttons and a mouse button that work an on-screen button on desktop,
// exactly as a finger on it would: held down they press it (its onDown), let go they release
// it (onUp, then onClick). They count only while a finger could press the button too: shown,
// switched on, interactable and on top at its own centre, so no key works a control that is
// hidden, greyed out or covered by a dialog. The mouse button counts only for presses that
// land on no button or slider, so clicking a control never also fires.
class KeyShortcut : public Behaviour {
  public:
    std::vector<Key> keys;
    std::vector<GamepadButton> padButtons;
    int mouseButton = -1;  // 0 primary, 1 secondary, 2 middle; -1 none
    Ref<Button> button;    // the button it works; the one on its own object when unset

    // Whether a finger could press the button now.
    bool canPress() const;
    bool isHolding() const { return holding_; }

    void onStart() override;
    void onFrame() override;
    void onDisable() override;

  private:
    // Whether any of its keys or pad buttons passes the test (went down, is held).
    bool anyOf(bool (Input::*key)(Key) const, bool (Gamepad::*pad)(GamepadButton) const) const;
    void letGo();

    bool holding_ = false;
    bool mouseHeld_ = false;  // the mouse button went down off the UI and is still down
};

}  // namespace sb
