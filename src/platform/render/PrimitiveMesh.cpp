/*
 * Builds the built-in meshes and serves them, with their names, by enum value. The shape functions
 * feed vertices and triangles to a Builder, whose finish measures the bounding radius and gives
 * the mesh up. primitiveMeshData builds the whole set on its first call and afterwards only looks
 * it up. Its table and kNames are both indexed by the PrimitiveMesh value, so their order must
 * follow the enum.
 */
#include "platform/render/PrimitiveMesh.h"

#include <array>
#include <cmath>

namespace sb {
namespace {

// How finely round meshes are cut: around the Y axis, and pole to pole (even, so a capsule
// splits at the equator). The coarse cut is for things a few dozen pixels across, where the
// vertex work, not the look, is what counts.
struct Detail {
    int segments;
    int rings;
};
constexpr Detail kDetail[kMeshDetailLevels] = {{16, 12}, {8, 6}};

struct Builder {
    MeshData mesh;

    // Indices are 16-bit, which limits a mesh to 65536 vertices; the largest here, the fine
    // capsule, has 14 rows of 17, or 238.
    uint16_t vertex(const Vec3& p, const Vec3& n) {
        mesh.vertices.push_back({p, n});
        return static_cast<uint16_t>(mesh.vertices.size() - 1);
    }
    void triangle(uint16_t a, uint16_t b, uint16_t c) {
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
    // A flat quad around `centre` with u x v = the normal.
    void face(const Vec3& centre, const Vec3& u, const Vec3& v) {
        // u and v are half edges, so the quad measures 2|u| by 2|v|. Its four vertices are its
        // own, which lets neighbouring faces keep different normals.
        Vec3 n = glm::normalize(glm::cross(u, v));
        uint16_t a = vertex(centre - u - v, n);
        uint16_t b = vertex(centre + u - v, n);
        uint16_t c = vertex(centre + u + v, n);
        uint16_t d = vertex(centre - u + v, n);
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // Measures the radius from the local origin, giving about 0.866 for the unit cube. The mesh is
    // moved out, so the builder is spent afterwards.
    MeshData finish() {
        for (const MeshVertex& v : mesh.vertices)
            mesh.boundingRadius = std::max(mesh.boundingRadius, glm::length(v.position));
        return std::move(mesh);
    }
};

// Unit vector in the XZ plane: 0 points along +X and a quarter turn along +Z.
Vec3 around(float phi) {
    return {std::cos(phi), 0.0f, std::sin(phi)};
}

MeshData cube() {
    Builder b;
    const Vec3 x(0.5f, 0, 0), y(0, 0.5f, 0), z(0, 0, 0.5f);
    // The order of the last two arguments decides which way a face looks: y x z is +x, so the
    // opposite face takes z, y.
    b.face(x, y, z);
    b.face(-x, z, y);
    b.face(y, z, x);
    b.face(-y, x, z);
    b.face(z, x, y);
    b.face(-z, y, x);
    return b.finish();
}

// Rings from the top pole down; `ringY(i)` gives each ring's centre offset, so a capsule can
// repeat the equator with the two halves apart.
template <class RingOffset, class Theta>
MeshData roundBody(int segments, int rings, RingOffset ringOffset, Theta theta) {
    Builder b;
    const float radius = 0.5f;
    for (int i = 0; i <= rings; ++i) {
        float t = theta(i);
        // The last column repeats the first one's position, so a row has segments + 1 vertices and
        // the index arithmetic below needs no wrap-around.
        for (int j = 0; j <= segments; ++j) {
            float phi = 2 * math::kPi * static_cast<float>(j) / static_cast<float>(segments);
            Vec3 n = std::sin(t) * around(phi) + Vec3(0, std::cos(t), 0);
            b.vertex(n * radius + Vec3(0, ringOffset(i), 0), n);
        }
    }
    const int row = segments + 1;
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            // The corners of one cell, a and bb on the upper ring, d and c below them. With 16
            // segments a row is 17, so i = 1, j = 2 gives a = 19, bb = 20, c = 37, d = 36.
            auto a = static_cast<uint16_t>(i * row + j);
            auto bb = static_cast<uint16_t>(a + 1);
            auto c = static_cast<uint16_t>(a + row + 1);
            auto d = static_cast<uint16_t>(a + row);
            // The triangles that touch a pole are degenerate; leave them out.
            if (i != 0) b.triangle(a, bb, c);
            if (i != rings - 1) b.triangle(a, c, d);
        }
    }
    return b.finish();
}

MeshData sphere(Detail d) {
    return roundBody(
        d.segments, d.rings, [](int) { return 0.0f; },
        [d](int i) { return math::kPi * static_cast<float>(i) / static_cast<float>(d.rings); });
}

// The capsule has one ring more: the equator twice, once for each half.
MeshData capsule(Detail d) {
    // With 12 rings half is 6, and rings 6 and 7 both get the angle pi / 2, one raised by 0.5 and
    // the other lowered by 0.5. The strip between them is the straight wall, and the whole capsule
    // reaches from y = -1 to 1.
    const int half = d.rings / 2;
    return roundBody(
        d.segments, d.rings + 1, [half](int i) { return i <= half ? 0.5f : -0.5f; },
        [d, half](int i) {
            return math::kPi * static_cast<float>(i <= half ? i : i - 1) /
                   static_cast<float>(d.rings);
        });
}

MeshData cylinder(Detail d) {
    const int segments = d.segments;
    Builder b;
    const float r = 0.5f;
    for (int j = 0; j < segments; ++j) {
        float p0 = 2 * math::kPi * static_cast<float>(j) / static_cast<float>(segments);
        float p1 = 2 * math::kPi * static_cast<float>(j + 1) / static_cast<float>(segments);
        Vec3 n0 = around(p0), n1 = around(p1);
        // Normals point straight out at both edges of a strip, so the light runs smoothly round
        // the side. The caps below add vertices of their own because their normals differ.
        uint16_t a = b.vertex(n0 * r + Vec3(0, -1, 0), n0);
        uint16_t bb = b.vertex(n1 * r + Vec3(0, -1, 0), n1);
        uint16_t c = b.vertex(n1 * r + Vec3(0, 1, 0), n1);
        uint16_t d = b.vertex(n0 * r + Vec3(0, 1, 0), n0);
        b.triangle(a, d, c);
        b.triangle(a, c, bb);
    }
    for (float y : {1.0f, -1.0f}) {
        Vec3 n(0, y, 0);
        // n serves as both normal and position, since the caps lie at y = 1 and y = -1.
        uint16_t centre = b.vertex(n, n);
        uint16_t first = static_cast<uint16_t>(b.mesh.vertices.size());
        for (int j = 0; j < segments; ++j)
            b.vertex(
                around(2 * math::kPi * static_cast<float>(j) / static_cast<float>(segments)) * r +
                    n,
                n);
        for (int j = 0; j < segments; ++j) {
            auto p = static_cast<uint16_t>(first + j);
            // The modulo closes the fan: with 16 segments the last triangle joins rim vertices 15
            // and 0.
            auto q = static_cast<uint16_t>(first + (j + 1) % segments);
            // Going from p to q turns +X towards +Z, which winds the triangle to face down, so the
            // top cap swaps the two.
            if (y > 0) {
                b.triangle(centre, q, p);
            } else {
                b.triangle(centre, p, q);
            }
        }
    }
    return b.finish();
}

MeshData plane() {
    Builder b;
    // Half edges of 5 make a 10 x 10 square, and z x x = y makes it face up.
    b.face(Vec3(0), Vec3(0, 0, 5), Vec3(5, 0, 0));
    return b.finish();
}

MeshData quad() {
    Builder b;
    // A 1 x 1 square; y x x = -z, so it faces -Z.
    b.face(Vec3(0), Vec3(0, 0.5f, 0), Vec3(0.5f, 0, 0));
    return b.finish();
}

constexpr std::array<const char*, kPrimitiveMeshCount> kNames = {"cube",    "sphere", "cylinder",
                                                                 "capsule", "plane",  "quad"};

}  // namespace

const char* primitiveMeshName(PrimitiveMesh mesh) {
    auto i = static_cast<size_t>(mesh);
    // A value outside the table is named "cube", matching the mesh primitiveMeshData falls back
    // to.
    return i < kNames.size() ? kNames[i] : "cube";
}

std::optional<PrimitiveMesh> primitiveMeshFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        // The match is exact, so names must be given in lower case.
        if (name == kNames[i]) return static_cast<PrimitiveMesh>(i);
    }
    return std::nullopt;
}

bool hasCoarseDetail(PrimitiveMesh mesh) {
    // The round meshes are the ones kDetail changes; the others are the same at both levels.
    return mesh == PrimitiveMesh::Sphere || mesh == PrimitiveMesh::Cylinder ||
           mesh == PrimitiveMesh::Capsule;
}

const MeshData& primitiveMeshData(PrimitiveMesh mesh, int detail) {
    using Set = std::array<MeshData, kPrimitiveMeshCount>;
    // A function-local static is built once, even if threads race to the first call, and the
    // returned references stay valid until the program shuts down.
    static const std::array<Set, kMeshDetailLevels> meshes = {
        Set{cube(), sphere(kDetail[0]), cylinder(kDetail[0]), capsule(kDetail[0]), plane(), quad()},
        Set{cube(), sphere(kDetail[1]), cylinder(kDetail[1]), capsule(kDetail[1]), plane(),
            quad()}};
    auto i = static_cast<size_t>(mesh);
    // A detail level out of range falls back to 0, the fine cut, and below an unknown mesh falls
    // back to the cube.
    auto d = static_cast<size_t>(detail >= 0 && detail < kMeshDetailLevels ? detail : 0);
    return meshes[d][i < kPrimitiveMeshCount ? i : 0];
}

}  // namespace sb
