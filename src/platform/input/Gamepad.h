#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace sb {

// Sticks run -1..1 with +y up (pushed away from the player); triggers run 0..1. No dead zone
// is applied: each consumer picks its own.
enum class GamepadAxis : int { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

enum class GamepadButton : int {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

inline constexpr int kGamepadAxisCount = static_cast<int>(GamepadAxis::Count);
inline constexpr int kGamepadButtonCount = static_cast<int>(GamepadButton::Count);

// One connected game controller in the frame's snapshot. Out-of-range axes and buttons read
// 0 and false.
class Gamepad {
  public:
    int id() const { return id_; }
    float axis(GamepadAxis a) const;
    bool button(GamepadButton b) const;      // held
    bool buttonDown(GamepadButton b) const;  // went down this frame
    bool buttonUp(GamepadButton b) const;    // went up this frame

  private:
    friend class Input;
    static bool valid(GamepadButton b) {
        return static_cast<int>(b) >= 0 && static_cast<int>(b) < kGamepadButtonCount;
    }

    int id_ = -1;
    std::array<float, kGamepadAxisCount> axes_{};
    std::array<bool, kGamepadButtonCount> held_{};
    std::array<bool, kGamepadButtonCount> down_{};
    std::array<bool, kGamepadButtonCount> up_{};
};

std::optional<GamepadButton> gamepadButtonFromName(std::string_view name);
std::optional<GamepadAxis> gamepadAxisFromName(std::string_view name);
// The name gamepadButtonFromName takes; "None" out of range.
std::string_view gamepadButtonName(GamepadButton button);

}  // namespace sb
