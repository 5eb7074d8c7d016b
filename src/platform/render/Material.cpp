/*
 * Reads a material from JSON, given as a bare colour array or an object with named fields. Errors
 * come back as text, with an empty string for success, and the caller's material is assigned only
 * once everything has parsed.
 */
#include "platform/render/Material.h"

namespace sb {
namespace {

// A colour of 3 or 4 numbers; alpha defaults to 1.
std::string loadColor(Vec4& out, const nlohmann::json& j) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        return "expected a colour of 3 or 4 numbers, got " + jsonTypeName(j);
    // The preset alpha survives when only three numbers are loaded: [1, 0, 0] becomes (1, 0, 0,
    // 1).
    float c[4] = {0, 0, 0, 1};
    if (auto err = loadVec(j, c, static_cast<int>(j.size())); !err.empty()) return err;
    out = Vec4(c[0], c[1], c[2], c[3]);
    return {};
}

}  // namespace

std::string loadMaterial(Material& m, const nlohmann::json& j) {
    // Starting from the defaults means an omitted field is reset, not kept from m.
    Material out;
    if (j.is_array()) {
        if (auto err = loadColor(out.color, j); !err.empty()) return err;
        m = out;
        return {};
    }
    if (!j.is_object())
        return "expected " + Codec<Material>::expected() + ", got " + jsonTypeName(j);
    for (const auto& [key, value] : j.items()) {
        if (key == "color") {
            if (auto err = loadColor(out.color, value); !err.empty()) return "color: " + err;
        } else if (key == "emission") {
            Vec4 e;
            if (auto err = loadColor(e, value); !err.empty()) return "emission: " + err;
            // A fourth number is accepted for an emission but dropped here.
            out.emission = Vec3(e);
        } else {
            return "unknown material field \"" + key + "\"";
        }
    }
    m = out;
    return {};
}

}  // namespace sb
