/*
 * Answers by-index questions about one controller's state and converts buttons and axes to and
 * from their text names. The enum value doubles as the index into both the state arrays and the
 * name tables, so the enum order and the table order have to agree. Values outside the enums are
 * caught before an array is read.
 */
#include "platform/input/Gamepad.h"

namespace sb {
namespace {

// Entry i names the button whose enum value is i: "Start" sits at 6, as GamepadButton::Start does.
// A button added to the enum without a name here leaves a null pointer, which the name comparison
// cannot take.
constexpr const char* kButtonNames[kGamepadButtonCount] = {"A",
                                                           "B",
                                                           "X",
                                                           "Y",
                                                           "Back",
                                                           "Guide",
                                                           "Start",
                                                           "LeftStick",
                                                           "RightStick",
                                                           "LeftShoulder",
                                                           "RightShoulder",
                                                           "DpadUp",
                                                           "DpadDown",
                                                           "DpadLeft",
                                                           "DpadRight"};
constexpr const char* kAxisNames[kGamepadAxisCount] = {"LeftX",  "LeftY",       "RightX",
                                                       "RightY", "LeftTrigger", "RightTrigger"};

}  // namespace

float Gamepad::axis(GamepadAxis a) const {
    int i = static_cast<int>(a);
    // Count itself also falls out of range and reads 0.
    return i >= 0 && i < kGamepadAxisCount ? axes_[i] : 0.0f;
}

bool Gamepad::button(GamepadButton b) const {
    // The range check has to come first, since it guards the array index.
    return valid(b) && held_[static_cast<int>(b)];
}

bool Gamepad::buttonDown(GamepadButton b) const {
    return valid(b) && down_[static_cast<int>(b)];
}

bool Gamepad::buttonUp(GamepadButton b) const {
    return valid(b) && up_[static_cast<int>(b)];
}

std::optional<GamepadButton> gamepadButtonFromName(std::string_view name) {
    for (int i = 0; i < kGamepadButtonCount; ++i) {
        // The match is exact, including case: "Start" gives a button, "start" gives nullopt.
        if (name == kButtonNames[i]) return static_cast<GamepadButton>(i);
    }
    return std::nullopt;
}

std::string_view gamepadButtonName(GamepadButton button) {
    const int i = static_cast<int>(button);
    // "None" is not in the table, so it does not convert back to a button.
    return i >= 0 && i < kGamepadButtonCount ? kButtonNames[i] : std::string_view("None");
}

std::optional<GamepadAxis> gamepadAxisFromName(std::string_view name) {
    for (int i = 0; i < kGamepadAxisCount; ++i) {
        if (name == kAxisNames[i]) return static_cast<GamepadAxis>(i);
    }
    return std::nullopt;
}

}  // namespace sb
