#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace sb {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

// Triangles of one mesh in its own space. Front faces wind so that cross(b - a, c - a)
// points out of the surface; the renderer culls back faces.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    // Radius of a sphere around the local origin holding every vertex (for culling).
    float boundingRadius = 0;
};

// Whether every triangle has one normal at its three corners (its light is the same all over).
inline bool hasFlatFaces(const MeshData& data) {
    for (size_t i = 0; i + 2 < data.indices.size(); i += 3) {
        const size_t a = data.indices[i], b = data.indices[i + 1], c = data.indices[i + 2];
        if (a >= data.vertices.size() || b >= data.vertices.size() || c >= data.vertices.size())
            return false;
        const Vec3& n = data.vertices[a].normal;
        if (data.vertices[b].normal != n || data.vertices[c].normal != n) return false;
    }
    return true;
}

}  // namespace sb
