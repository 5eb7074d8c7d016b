// The built-in meshes: sizes content relies on, and triangles that face outwards so back-face
// culling keeps the visible side.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/PrimitiveMesh.h"

namespace sb {
namespace {

// Checks the geometry, names and fallbacks of the built-in meshes. Each PrimitiveMeshes test runs
// once for every MeshCase in the list near the end, which pairs a mesh with the name and bounding
// box expected of it; most of them also go through the detail levels, where 0 is the finest. The
// plain tests cover what the list cannot: a hand-made triangle for the flatness check, and names,
// enum values and levels that do not exist.
struct MeshCase {
    PrimitiveMesh mesh;
    const char* name;
    Vec3 min, max;  // bounding box
};

class PrimitiveMeshes : public ::testing::TestWithParam<MeshCase> {};

TEST_P(PrimitiveMeshes, HaveTheDocumentedExtentAtEveryDetail) {
    for (int detail = 0; detail < kMeshDetailLevels; ++detail) {
        SCOPED_TRACE("detail " + std::to_string(detail));
        const MeshData& m = primitiveMeshData(GetParam().mesh, detail);
        ASSERT_FALSE(m.vertices.empty());
        // The box starts inside out, so the first vertex sets both of its ends.
        Vec3 lo(1e9f), hi(-1e9f);
        for (const MeshVertex& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(lo[i], GetParam().min[i], 1e-4f) << "axis " << i;
            EXPECT_NEAR(hi[i], GetParam().max[i], 1e-4f) << "axis " << i;
        }
        // The bounding radius is measured from the mesh's origin. For the cube it is the distance
        // to a corner, the square root of 3 * 0.25, about 0.866.
        float farthest = 0;
        for (const MeshVertex& v : m.vertices)
            farthest = std::max(farthest, glm::length(v.position));
        EXPECT_NEAR(m.boundingRadius, farthest, 1e-5f);
    }
}

TEST_P(PrimitiveMeshes, TrianglesFaceAlongTheirNormalsAndIndicesStayInRange) {
    for (int detail = 0; detail < kMeshDetailLevels; ++detail) {
        SCOPED_TRACE("detail " + std::to_string(detail));
        const MeshData& m = primitiveMeshData(GetParam().mesh, detail);
        ASSERT_EQ(m.indices.size() % 3, 0u);
        ASSERT_FALSE(m.indices.empty());
        for (const MeshVertex& v : m.vertices)
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            // These are assertions because the lines below index the vertices with the same
            // values.
            ASSERT_LT(m.indices[i], m.vertices.size());
            ASSERT_LT(m.indices[i + 1], m.vertices.size());
            ASSERT_LT(m.indices[i + 2], m.vertices.size());
            const MeshVertex& a = m.vertices[m.indices[i]];
            const MeshVertex& b = m.vertices[m.indices[i + 1]];
            const MeshVertex& c = m.vertices[m.indices[i + 2]];
            // The cross product of two edges points to the side from which a, b, c run
            // counter-clockwise, and its length is twice the triangle's area.
            Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            // A triangle without area has no direction, so the check of its facing would mean
            // nothing.
            ASSERT_GT(glm::length(face), 1e-7f) << "degenerate triangle " << i / 3;
            // On round meshes the corner normals differ, so their sum stands for the face. Only
            // the sign of the dot product counts, and neither vector needs unit length.
            Vec3 normal = a.normal + b.normal + c.normal;
            EXPECT_GT(glm::dot(face, normal), 0.0f) << "triangle " << i / 3 << " faces inwards";
        }
    }
}

TEST_P(PrimitiveMeshes, OnlyRoundMeshesHaveACoarserCut) {
    const MeshData& fine = primitiveMeshData(GetParam().mesh, 0);
    const MeshData& coarse = primitiveMeshData(GetParam().mesh, 1);
    if (hasCoarseDetail(GetParam().mesh)) {
        EXPECT_LT(coarse.indices.size(), fine.indices.size());
        EXPECT_LE(coarse.boundingRadius, fine.boundingRadius + 1e-6f)
            << "culling with the fine radius must stay safe for the coarse cut";
    } else {
        // A mesh without a coarser cut must still answer for level 1, with the same triangles as
        // level 0.
        EXPECT_EQ(coarse.indices, fine.indices);
    }
}

// The renderer lights flat meshes once a face; a round mesh taken for flat would look faceted.
TEST_P(PrimitiveMeshes, OnlyMeshesWithoutRoundSidesHaveFlatFaces) {
    // One answer is worked out from the mesh data, the other from the kind of mesh, and they must
    // be opposites. The coarse cut of a round mesh must not pass for flat either.
    for (int detail = 0; detail < kMeshDetailLevels; ++detail)
        EXPECT_EQ(hasFlatFaces(primitiveMeshData(GetParam().mesh, detail)),
                  !hasCoarseDetail(GetParam().mesh));
}

TEST(MeshFaces, ADifferentNormalAtOneCornerOrAnIndexPastTheVerticesIsNotFlat) {
    MeshData m;
    m.vertices = {
        {Vec3(0), Vec3(0, 1, 0)}, {Vec3(1, 0, 0), Vec3(0, 1, 0)}, {Vec3(0, 0, 1), Vec3(0, 1, 0)}};
    m.indices = {0, 1, 2};
    EXPECT_TRUE(hasFlatFaces(m));
    // A tilt of about six degrees at a single corner is enough to make the face not flat.
    m.vertices[2].normal = Vec3(0, 0.99f, 0.1f);
    EXPECT_FALSE(hasFlatFaces(m));
    // The normal is put back first, so the index is the only thing left that can fail the check.
    // Index 3 is one past the last of three vertices.
    m.vertices[2].normal = Vec3(0, 1, 0);
    m.indices = {0, 1, 3};
    EXPECT_FALSE(hasFlatFaces(m));
}

TEST_P(PrimitiveMeshes, NamesRoundTrip) {
    EXPECT_STREQ(primitiveMeshName(GetParam().mesh), GetParam().name);
    EXPECT_EQ(primitiveMeshFromName(GetParam().name), GetParam().mesh);
}

// The name generator turns each mesh's name into the test's suffix, so the names must be unique
// and hold only characters googletest accepts there.
INSTANTIATE_TEST_SUITE_P(
    All, PrimitiveMeshes,
    ::testing::Values(
        MeshCase{PrimitiveMesh::Cube, "cube", Vec3(-0.5f), Vec3(0.5f)},
        MeshCase{PrimitiveMesh::Sphere, "sphere", Vec3(-0.5f), Vec3(0.5f)},
        MeshCase{PrimitiveMesh::Cylinder, "cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        MeshCase{PrimitiveMesh::Capsule, "capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        MeshCase{PrimitiveMesh::Plane, "plane", {-5, 0, -5}, {5, 0, 5}},
        MeshCase{PrimitiveMesh::Quad, "quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrimitiveMeshNames, UnknownOrWronglyCasedNamesAreNotMeshes) {
    // The lookup minds case: "cube" is a mesh, as the list above has it, and "Cube" is not.
    EXPECT_FALSE(primitiveMeshFromName("Cube"));
    EXPECT_FALSE(primitiveMeshFromName(""));
    EXPECT_FALSE(primitiveMeshFromName("teapot"));
}

TEST(PrimitiveMeshNames, AnOutOfRangeValueFallsBackToTheCube) {
    auto bogus = static_cast<PrimitiveMesh>(200);
    EXPECT_STREQ(primitiveMeshName(bogus), "cube");
    // The addresses are compared, so the fallback has to return the cube's own data and not an
    // equal copy.
    EXPECT_EQ(&primitiveMeshData(bogus), &primitiveMeshData(PrimitiveMesh::Cube));
    // A level outside the range, above or below, gives the finest mesh and not the nearest valid
    // level.
    EXPECT_EQ(&primitiveMeshData(PrimitiveMesh::Sphere, 7),
              &primitiveMeshData(PrimitiveMesh::Sphere, 0));
    EXPECT_EQ(&primitiveMeshData(PrimitiveMesh::Sphere, -1),
              &primitiveMeshData(PrimitiveMesh::Sphere, 0));
}

}  // namespace
}  // namespace sb
