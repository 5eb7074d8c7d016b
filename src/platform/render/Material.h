#pragma once

#include <string>

#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace sb {

// How a surface looks: a base colour (alpha below 1 draws it blended) and an emission added
// on top of the lighting, for lamps and glowing parts.
struct Material {
    Vec4 color{1, 1, 1, 1};
    Vec3 emission{0, 0, 0};

    bool transparent() const { return color.w < 1.0f; }
    friend bool operator==(const Material&, const Material&) = default;
};

std::string loadMaterial(Material& m, const nlohmann::json& j);

// In files: {"color": [r, g, b] or [r, g, b, a], "emission": [r, g, b]} (both optional), or
// just the colour array. Automation reads and writes the colour.
template <>
struct Codec<Material> {
    static constexpr bool isReference = false;
    static std::string expected() {
        return "a colour array or an object {\"color\", optional \"emission\"}";
    }
    static Value get(const Material& m) { return Value(m.color); }
    static std::string load(Material& f, const nlohmann::json& j, const LoadContext&) {
        return loadMaterial(f, j);
    }
    static std::string assign(Material& f, const Value& v) {
        if (auto* c = v.as<Vec4>()) {
            f.color = *c;
            return {};
        }
        if (auto* c = v.as<Vec3>()) {
            f.color = Vec4(*c, 1.0f);
            return {};
        }
        return "expected a colour";
    }
    static void copy(const Material& a, Material& b, const CloneMap&) { b = a; }
};

}  // namespace sb
