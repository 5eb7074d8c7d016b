#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Reflection.h"
#include "platform/render/MeshData.h"

namespace sb {

// The built-in meshes, in the sizes scene content assumes:
//   cube      1 x 1 x 1, centred
//   sphere    diameter 1
//   cylinder  diameter 1, height 2 (y from -1 to 1), capped
//   capsule   diameter 1, height 2 including the round ends
//   plane     10 x 10 in the XZ plane, facing +Y
//   quad      1 x 1 in the XY plane, facing -Z (towards a camera looking along +Z)
enum class PrimitiveMesh : uint8_t { Cube, Sphere, Cylinder, Capsule, Plane, Quad };
inline constexpr int kPrimitiveMeshCount = 6;

// Round meshes come in a fine cut (detail 0) and a coarse one (detail 1) for when they are
// small on screen; the others are the same at both.
inline constexpr int kMeshDetailLevels = 2;

const char* primitiveMeshName(PrimitiveMesh mesh);
std::optional<PrimitiveMesh> primitiveMeshFromName(std::string_view name);
bool hasCoarseDetail(PrimitiveMesh mesh);
// The geometry, built on first use and shared. Out-of-range values give the cube, detail 0.
const MeshData& primitiveMeshData(PrimitiveMesh mesh, int detail = 0);

// Written by name in files: "mesh": "sphere".
template <>
struct Codec<PrimitiveMesh> {
    static constexpr bool isReference = false;
    static std::string expected() {
        return "one of \"cube\", \"sphere\", \"cylinder\", \"capsule\", \"plane\", \"quad\"";
    }
    static Value get(PrimitiveMesh m) { return Value(std::string(primitiveMeshName(m))); }
    static std::string load(PrimitiveMesh& f, const nlohmann::json& j, const LoadContext&) {
        if (!j.is_string()) return "expected " + expected() + ", got " + jsonTypeName(j);
        auto m = primitiveMeshFromName(j.get<std::string>());
        if (!m) return "unknown mesh \"" + j.get<std::string>() + "\"; expected " + expected();
        f = *m;
        return {};
    }
    static std::string assign(PrimitiveMesh& f, const Value& v) {
        if (auto* s = v.as<std::string>()) {
            if (auto m = primitiveMeshFromName(*s)) {
                f = *m;
                return {};
            }
        }
        return "expected " + expected();
    }
    static void copy(const PrimitiveMesh& a, PrimitiveMesh& b, const CloneMap&) { b = a; }
};

}  // namespace sb
