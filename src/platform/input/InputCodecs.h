#pragma once

#include <string>
#include <string_view>

#include "platform/core/Reflection.h"
#include "platform/input/Gamepad.h"
#include "platform/input/Key.h"

namespace sb {

// Keys and game-controller buttons are written by name in files and scripts ("Space", "w",
// "A", "RightShoulder"), so a misspelt name fails at load instead of binding nothing.
template <class T, auto fromName, auto toName>
struct NamedEnumCodec {
    static constexpr bool isReference = false;
    static std::string expected() { return "a key or button name"; }
    static Value get(T t) { return Value(std::string(toName(t))); }
    static std::string load(T& f, const nlohmann::json& j, const LoadContext&) {
        if (!j.is_string()) return "expected " + expected() + ", got " + jsonTypeName(j);
        return assign(f, Value(j.get<std::string>()));
    }
    static std::string assign(T& f, const Value& v) {
        const std::string* s = v.as<std::string>();
        if (!s) return "expected " + expected();
        auto t = fromName(*s);
        if (!t) return "unknown name \"" + *s + "\"";
        f = *t;
        return {};
    }
    static void copy(const T& a, T& b, const CloneMap&) { b = a; }
};

template <>
struct Codec<Key> : NamedEnumCodec<Key, keyFromName, keyName> {};
template <>
struct Codec<GamepadButton>
    : NamedEnumCodec<GamepadButton, gamepadButtonFromName, gamepadButtonName> {};

}  // namespace sb
