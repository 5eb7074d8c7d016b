// Where the sky pass may be left out: never at a pixel whose view ray meets no opaque box or
// plane (checked ray by ray against the shapes themselves), and over most of the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/SkyCover.h"

namespace sb {
namespace {

constexpr int kW = 320, kH = 180;

FrameView viewFrom(Vec3 eye, Vec3 target, float farClip = 1000, Vec3 up = Vec3(0, 1, 0)) {
    FrameView v;
    v.hasCamera = true;
    v.width = kW;
    v.height = kH;
    // The game's cameras: left-handed, +Z ahead.
    v.view = glm::lookAtLH(eye, target, up);
    v.projection = glm::perspectiveLH_NO(glm::radians(60.0f), float(kW) / kH, 0.3f, farClip);
    v.viewProjection = v.projection * v.view;
    v.cameraPosition = eye;
    return v;
}

InstanceData instance(const Mat4& m) {
    InstanceData d{};
    d.row0 = Vec4(m[0][0], m[1][0], m[2][0], m[3][0]);
    d.row1 = Vec4(m[0][1], m[1][1], m[2][1], m[3][1]);
    d.row2 = Vec4(m[0][2], m[1][2], m[2][2], m[3][2]);
    d.color = Vec4(1);
    return d;
}

Mat4 box(Vec3 centre, Vec3 size, float yawDegrees = 0) {
    return glm::scale(
        glm::rotate(glm::translate(Mat4(1), centre), glm::radians(yawDegrees), Vec3(0, 1, 0)),
        size);
}

struct Shape {
    PrimitiveMesh mesh;
    Mat4 model;
    bool blended = false;
};

// The frame's instances, a batch each (the cover reads the batches, not their order).
struct Frame {
    std::vector<InstanceData> instances;
    std::vector<DrawBatch> batches;
    explicit Frame(const std::vector<Shape>& shapes) {
        for (const Shape& s : shapes) {
            DrawBatch b;
            b.mesh = s.mesh;
            b.blended = s.blended;
            b.mirrored = glm::determinant(Mat4(s.model)) < 0;
            b.first = static_cast<uint32_t>(instances.size());
            b.count = 1;
            batches.push_back(b);
            instances.push_back(instance(s.model));
        }
    }
};

// Whether the pixel's ray, between the near and the far plane, meets an opaque shape (a box
// anywhere on it, a plane on its upper side): there the sky may be left out.
bool rayMeetsAShape(const FrameView& v, const std::vector<Shape>& shapes, int px, int py) {
    const Mat4 inv = glm::inverse(v.viewProjection);
    const Vec2 ndc((px + 0.5f) / kW * 2 - 1, (py + 0.5f) / kH * 2 - 1);
    Vec4 a = inv * Vec4(ndc, -1, 1), b = inv * Vec4(ndc, 1, 1);
    const Vec3 from = Vec3(a) / a.w, to = Vec3(b) / b.w;
    for (const Shape& s : shapes) {
        if (s.blended || (s.mesh != PrimitiveMesh::Cube && s.mesh != PrimitiveMesh::Plane))
            continue;
        const Mat4 toLocal = glm::inverse(s.model);
        const Vec3 p = Vec3(toLocal * Vec4(from, 1)), q = Vec3(toLocal * Vec4(to, 1));
        const Vec3 d = q - p;
        if (s.mesh == PrimitiveMesh::Plane) {
            // The plane's 10 x 10 face at local y 0, seen from above.
            if (!(p.y > 0 && d.y < 0)) continue;
            const float t = -p.y / d.y;
            const Vec3 hit = p + d * t;
            if (t <= 1 && std::abs(hit.x) <= 5 && std::abs(hit.z) <= 5) return true;
            continue;
        }
        // Where the line enters the box and leaves it: drawn (a front face) if it enters
        // between the two planes. From inside, the box shows nothing.
        float enter = -std::numeric_limits<float>::infinity();
        float leave = std::numeric_limits<float>::infinity();
        for (int i = 0; i < 3; ++i) {
            if (std::abs(d[i]) < 1e-9f) {
                if (std::abs(p[i]) > 0.5f) enter = 2;
                continue;
            }
            float ta = (-0.5f - p[i]) / d[i], tb = (0.5f - p[i]) / d[i];
            if (ta > tb) std::swap(ta, tb);
            enter = std::max(enter, ta);
            leave = std::min(leave, tb);
        }
        if (enter <= leave && enter >= 0 && enter <= 1) return true;
    }
    return false;
}

struct Check {
    int missed = 0;   // pixels no shape covers that no rectangle holds
    int skyRays = 0;  // pixels no shape covers
    int drawn = 0;    // pixels the rectangles hold
};

Check check(const FrameView& v, const std::vector<Shape>& shapes) {
    const Frame frame(shapes);
    SkyCover cover;
    cover.build(v, frame.instances, frame.batches);
    std::vector<int> inRect(kW * kH, 0);
    Check c;
    for (const PixelRect& r : cover.rects()) {
        EXPECT_TRUE(r.x0 >= 0 && r.x1 <= kW && r.y0 >= 0 && r.y1 <= kH && r.x0 < r.x1 &&
                    r.y0 < r.y1)
            << r.x0 << " " << r.y0 << " " << r.x1 << " " << r.y1;
        for (int y = std::max(r.y0, 0); y < std::min(r.y1, kH); ++y)
            for (int x = std::max(r.x0, 0); x < std::min(r.x1, kW); ++x)
                ++inRect[y * kW + x];
    }
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            EXPECT_LE(inRect[y * kW + x], 1) << "rectangles overlap at " << x << ", " << y;
            c.drawn += inRect[y * kW + x] > 0;
            if (rayMeetsAShape(v, shapes, x, y)) continue;
            ++c.skyRays;
            c.missed += inRect[y * kW + x] == 0;
        }
    }
    EXPECT_EQ(cover.pixels(), c.drawn);
    return c;
}

const Mat4 kGround = box(Vec3(0, -1, 0), Vec3(400, 2, 400));

// A table of views over ground, water and buildings: the sky must be drawn at every pixel
// where it shows, and left out of most of what the ground covers.
TEST(SkyCover, LeavesTheSkyWhereverItShowsAndLittleElse) {
    const std::vector<Shape> street = {
        {PrimitiveMesh::Cube, kGround},
        {PrimitiveMesh::Cube, box(Vec3(-12, 10, 30), Vec3(8, 20, 10))},
        {PrimitiveMesh::Cube, box(Vec3(14, 15, 45), Vec3(10, 30, 12), 30)},
        {PrimitiveMesh::Cube, box(Vec3(0, 4, 80), Vec3(-20, 8, 6))},  // mirrored
    };
    const std::vector<Shape> harbour = {
        // Water in front (a plane scaled 30x: 300 m), the quay and the ground behind it.
        {PrimitiveMesh::Plane, glm::scale(glm::translate(Mat4(1), Vec3(0, -1, 0)), Vec3(30))},
        {PrimitiveMesh::Cube, box(Vec3(0, -1, 210), Vec3(400, 2, 400))},
        {PrimitiveMesh::Cube, box(Vec3(5, 8, 60), Vec3(12, 16, 12), -20)},
    };
    struct Case {
        const char* name;
        FrameView view;
        const std::vector<Shape>* shapes;
        float mostDrawn;  // the share of the picture the sky may take at most
    };
    const Case cases[] = {
        {"level over the street", viewFrom(Vec3(0, 2, 0), Vec3(0, 2, 10)), &street, 0.6f},
        {"looking down the street", viewFrom(Vec3(0, 8, -5), Vec3(0, 0, 20)), &street, 0.35f},
        {"rolled", viewFrom(Vec3(0, 3, 0), Vec3(0, 2, 10), 1000, Vec3(0.4f, 1, 0)), &street, 0.7f},
        {"turned", viewFrom(Vec3(3, 2, 3), Vec3(-10, 1, 7)), &street, 0.65f},
        {"the ground runs past the far plane", viewFrom(Vec3(0, 2, 0), Vec3(0, 1, 10), 60), &street,
         0.75f},
        {"up at the sky", viewFrom(Vec3(0, 2, 0), Vec3(0, 12, 3)), &street, 1.0f},
        {"from the harbour", viewFrom(Vec3(0, 4, -60), Vec3(0, 2, 0)), &harbour, 0.6f},
        {"under the water", viewFrom(Vec3(0, -5, -60), Vec3(0, -5, 0)), &harbour, 1.0f},
        {"inside a building", viewFrom(Vec3(-12, 10, 30), Vec3(0, 10, 30)), &street, 1.0f},
        {"against a building's wall", viewFrom(Vec3(-7.8f, 10, 30), Vec3(0, 5, 30.5f)), &street,
         1.0f},
        {"beside a corner", viewFrom(Vec3(-7.9f, 3, 24.9f), Vec3(-12, 3, 35)), &street, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Check got = check(c.view, *c.shapes);
        EXPECT_EQ(got.missed, 0) << "sky pixels left without the sky";
        EXPECT_LE(got.drawn, c.mostDrawn * kW * kH);
        EXPECT_GE(got.drawn, got.skyRays);
    }
}

TEST(SkyCover, OnlyOpaqueBoxesAndPlanesFacingTheCameraCover) {
    const FrameView down = viewFrom(Vec3(0, 5, 0), Vec3(0, 0, 5));
    const Mat4 plane = glm::scale(glm::translate(Mat4(1), Vec3(0, 0, 0)), Vec3(30));
    struct Case {
        const char* name;
        FrameView view;
        Shape shape;
        bool covers;
    };
    const Case cases[] = {
        {"an opaque box", down, {PrimitiveMesh::Cube, kGround}, true},
        {"a see-through box", down, {PrimitiveMesh::Cube, kGround, true}, false},
        {"a sphere", down, {PrimitiveMesh::Sphere, kGround}, false},
        {"a plane from above", down, {PrimitiveMesh::Plane, plane}, true},
        {"a plane from below",
         viewFrom(Vec3(0, -5, 0), Vec3(0, 0, 5)),
         {PrimitiveMesh::Plane, plane},
         false},
        {"a plane turned over, from below",
         viewFrom(Vec3(0, -5, 0), Vec3(0, 0, 5)),
         {PrimitiveMesh::Plane, glm::scale(plane, Vec3(1, -1, 1))},
         true},
        {"a box behind the camera",
         viewFrom(Vec3(0, 5, 0), Vec3(0, 5, -5)),
         {PrimitiveMesh::Cube, box(Vec3(0, 0, 30), Vec3(20))},
         false},
        {"a box beyond the far plane",
         viewFrom(Vec3(0, 0, 0), Vec3(0, 0, 5), 50),
         {PrimitiveMesh::Cube, box(Vec3(0, 0, 80), Vec3(200, 200, 10))},
         false},
        {"a wall at the far plane itself",
         viewFrom(Vec3(0, 0, 0), Vec3(0, 0, 5), 50),
         {PrimitiveMesh::Cube, box(Vec3(0, 0, 50), Vec3(200, 200, 1e-4f))},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Check got = check(c.view, {c.shape});
        EXPECT_EQ(got.missed, 0);
        if (c.covers)
            EXPECT_LT(got.drawn, kW * kH * 3 / 4);
        else
            EXPECT_EQ(got.drawn, kW * kH) << "the whole picture is left to the sky";
    }
}

TEST(SkyCover, BadInputsLeaveTheSkyEverywhereOrNowhere) {
    const FrameView view = viewFrom(Vec3(0, 2, 0), Vec3(0, 0, 10));
    Frame frame({{PrimitiveMesh::Cube, kGround}});
    SkyCover cover;

    // A batch that runs past the instances covers with what there is.
    frame.batches[0].count = 5;
    DrawBatch beyond;
    beyond.first = 7;
    beyond.count = 3;
    frame.batches.push_back(beyond);
    cover.build(view, frame.instances, frame.batches);
    EXPECT_LT(cover.pixels(), kW * kH / 2);

    // Not-a-number and endless instances cover nothing, in their size or their place.
    for (const float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        for (const bool inPlace : {false, true}) {
            Frame broken({{PrimitiveMesh::Cube, kGround}});
            (inPlace ? broken.instances[0].row1.w : broken.instances[0].row0.x) = bad;
            cover.build(view, broken.instances, broken.batches);
            EXPECT_EQ(cover.pixels(), kW * kH);
        }
    }

    // A shape with no depth covers nothing; neither does a flat one seen edge on.
    Frame flat({{PrimitiveMesh::Cube, box(Vec3(0, 0, 10), Vec3(0))},
                {PrimitiveMesh::Plane, glm::translate(Mat4(1), Vec3(0, 2, 10))}});
    cover.build(view, flat.instances, flat.batches);
    EXPECT_EQ(cover.pixels(), kW * kH);

    // No camera, or no picture: no sky pass at all.
    FrameView none = view;
    none.hasCamera = false;
    cover.build(none, frame.instances, frame.batches);
    EXPECT_TRUE(cover.rects().empty());
    none = view;
    none.width = 0;
    cover.build(none, frame.instances, frame.batches);
    EXPECT_TRUE(cover.rects().empty());
}

}  // namespace
}  // namespace sb
