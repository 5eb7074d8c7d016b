#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/math/Math.h"

namespace sb {

class Component;
class SceneObject;

// A field's value as reflection hands it out: to the automation runner, to bound operations
// and to comparisons. Object and component references are plain pointers, valid for the
// moment they are read.
struct Value {
    using List = std::vector<Value>;
    std::variant<std::monostate, bool, int64_t, double, std::string, Vec2, Vec3, Vec4, Quat,
                 SceneObject*, Component*, List>
        v;

    Value() = default;
    template <class T>
    Value(T x) : v(std::move(x)) {}
    Value(int x) : v(int64_t{x}) {}
    Value(float x) : v(double{x}) {}
    Value(const char* s) : v(std::string(s)) {}

    bool isNone() const { return std::holds_alternative<std::monostate>(v); }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(v);
    }
    template <class T>
    const T* as() const {
        return std::get_if<T>(&v);
    }
    // Numbers and bools as a double; nullopt-like NaN for anything else.
    bool toNumber(double& out) const;
    // A readable form: numbers, quoted strings, object names, [..] for lists.
    std::string toString() const;
};

}  // namespace sb
