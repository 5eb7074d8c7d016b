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

}  // namespace sb
