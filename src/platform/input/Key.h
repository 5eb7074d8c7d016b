#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sb {

// Keyboard keys the game and the automation runner can name. Escape doubles as the device's
// back key (the window maps the Android back button to it).
enum class Key : uint8_t {
    None = 0,
    // clang-format off
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    // clang-format on
    Escape,
    Return,
    Space,
    Tab,
    Backspace,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    Up,
    Down,
    Left,
    Right,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    Minus,
    Equals,
    Comma,
    Period,
    Slash,
    Count  // not a key: the number of entries
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

// The key a name stands for, ignoring case: "w", "W", "Escape", "Space", "F11", "Up",
// "LeftShift", "5"; a few aliases ("Esc", "Back", "Enter", "UpArrow"). Nothing for unknown
// names, "None" and "Count".
std::optional<Key> keyFromName(std::string_view name);
// The canonical name ("w", "Escape", "F11"); "None" for Key::None and anything out of range.
std::string_view keyName(Key key);

}  // namespace sb
