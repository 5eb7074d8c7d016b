#include "platform/render/SkyCover.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/render/PrimitiveMesh.h"

namespace sb {
namespace {

// How far inside its outline a cover is trusted, in pixels: the driver rounds the corners it
// draws to a fraction of a pixel, and our corners are worked out apart from its.
constexpr float kEdgeMargin = 1.0f;
// How far short of the far plane, in depth, a cover must be: the sky is drawn where the depth
// is still the far plane's, and a surface right at it does not hide the sky.
constexpr float kFarMargin = 1e-5f;
// Shapes smaller on screen than this (the radius round them) are passed over: one of less
// than half a column's width cannot hold a column, and in a city street the smaller ones
// that could cost more to work out than the sky pixels they would save.
constexpr float kSmallestRadius = SkyCover::kStripWidth * 2.0f;

struct Point {
    float x, y;
};

float cross(Point o, Point a, Point b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The height of a chain of points sorted by x, at x within it.
float heightAt(const Point* chain, int n, float x) {
    for (int i = 1; i < n; ++i) {
        if (x <= chain[i].x) {
            const Point a = chain[i - 1], b = chain[i];
            const float dx = b.x - a.x;
            return dx > 0 ? a.y + (b.y - a.y) * ((x - a.x) / dx) : std::min(a.y, b.y);
        }
    }
    return chain[n - 1].y;
}

bool finite(const Vec4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// The unit cube's corners (bit 0: x, bit 1: y, bit 2: z) and the edges between them.
constexpr int kCubeEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                   {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// The plane's four corners (bit 0: x, bit 1: z) round its outline.
constexpr int kPlaneEdges[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};

// Whether a plane drawn with this instance's matrix shows its front (the side that is not
// culled) to the camera: the winding its first triangle takes on screen. The determinant of
// the corners' clip x, y and w keeps its sign for corners behind the camera too.
bool planeFacesCamera(const Mat4& clipFromModel, bool mirrored) {
    const MeshData& plane = primitiveMeshData(PrimitiveMesh::Plane);
    if (plane.indices.size() < 3) return false;
    glm::mat3 m;
    for (int i = 0; i < 3; ++i) {
        const Vec4 c = clipFromModel * Vec4(plane.vertices[plane.indices[i]].position, 1);
        m[i] = Vec3(c.x, c.y, c.w);
    }
    const float det = glm::determinant(m);
    // Front faces wind clockwise on screen, counter-clockwise for a mirrored instance.
    return mirrored ? det > 0 : det < 0;
}

}  // namespace

void SkyCover::build(const FrameView& view, const std::vector<InstanceData>& instances,
                     const std::vector<DrawBatch>& batches) {
    rects_.clear();
    pixels_ = 0;
    const int width = view.width, height = view.height;
    if (!view.hasCamera || width <= 0 || height <= 0) return;
    const auto strips = static_cast<size_t>((width + kStripWidth - 1) / kStripWidth);
    covered_.resize(strips);
    for (auto& rows : covered_)
        rows.clear();

    // The view-projection's rows, applied by hand: the frame holds thousands of instances,
    // and the filter below drops most of them after a few products.
    const Mat4& vp = view.viewProjection;
    std::array<Vec4, 4> rows;
    for (int r = 0; r < 4; ++r)
        rows[static_cast<size_t>(r)] = Vec4(vp[0][r], vp[1][r], vp[2][r], vp[3][r]);
    auto clip = [&rows](float x, float y, float z, float w) {
        Vec4 c;
        for (size_t r = 0; r < 4; ++r)
            c[static_cast<int>(r)] = rows[r].x * x + rows[r].y * y + rows[r].z * z + rows[r].w * w;
        return c;
    };
    // Pixels a world unit spans at clip w 1.
    const float pixelsPerUnit = std::abs(view.projection[1][1]) * static_cast<float>(height) * 0.5f;
    // Perspective projections put -1 in w's row; an orthographic one has no eye point.
    const bool perspective = view.projection[2][3] != 0;
    const MeshData& planeMesh = primitiveMeshData(PrimitiveMesh::Plane);
    float planeHalf = 0;
    for (const MeshVertex& v : planeMesh.vertices)
        planeHalf = std::max({planeHalf, std::abs(v.position.x), std::abs(v.position.z)});

    for (const DrawBatch& b : batches) {
        if (b.blended) continue;
        const bool cube = b.mesh == PrimitiveMesh::Cube;
        if (!cube && b.mesh != PrimitiveMesh::Plane) continue;
        const size_t first = std::min<size_t>(b.first, instances.size());
        const size_t last = std::min<size_t>(first + b.count, instances.size());
        for (size_t i = first; i < last; ++i) {
            const InstanceData& d = instances[i];
            const float half = cube ? 0.5f : planeHalf;
            auto square = [](float a, float b, float c) { return a * a + b * b + c * c; };
            const float radius =
                half * std::sqrt(square(d.row0.x, d.row1.x, d.row2.x) +
                                 (cube ? square(d.row0.y, d.row1.y, d.row2.y) : 0) +
                                 square(d.row0.z, d.row1.z, d.row2.z));
            const float w =
                rows[3].x * d.row0.w + rows[3].y * d.row1.w + rows[3].z * d.row2.w + rows[3].w;
            // Too small to hold a column (seen from where it is); one the camera is inside
            // or next to always counts.
            if (!std::isfinite(radius) || !std::isfinite(w)) continue;
            if (w > radius && radius * pixelsPerUnit < kSmallestRadius * w) continue;
            const Vec4 centre = clip(d.row0.w, d.row1.w, d.row2.w, 1);
            if (!finite(centre)) continue;
            const Vec4 cx = clip(d.row0.x, d.row1.x, d.row2.x, 0) * half;
            const Vec4 cz = clip(d.row0.z, d.row1.z, d.row2.z, 0) * half;
            std::array<Vec4, 8> corners{};
            if (cube) {
                const Vec4 cy = clip(d.row0.y, d.row1.y, d.row2.y, 0) * half;
                bool beyondNear = true;
                for (size_t c = 0; c < 8; ++c) {
                    corners[c] =
                        centre + (c & 1 ? cx : -cx) + (c & 2 ? cy : -cy) + (c & 4 ? cz : -cz);
                    beyondNear = beyondNear && corners[c].z + corners[c].w >= 0;
                }
                // Wholly beyond the near plane, the camera is outside the box and every ray
                // into it meets a front face first: the box covers its outline.
                if (beyondNear) {
                    cover(corners.data(), 8, kCubeEdges, 12, width, height);
                    continue;
                }
                // Across it, the near plane may cut a front face away and leave the box open
                // (from inside, it shows nothing at all): only the front faces' parts between
                // the planes cover.
                if (!perspective) continue;
                const glm::mat3 axes(Vec3(d.row0.x, d.row1.x, d.row2.x),
                                     Vec3(d.row0.y, d.row1.y, d.row2.y),
                                     Vec3(d.row0.z, d.row1.z, d.row2.z));
                const float det = glm::determinant(axes);
                if (!(std::abs(det) > 1e-12f)) continue;
                const Vec3 eye =
                    glm::inverse(axes) * (view.cameraPosition - Vec3(d.row0.w, d.row1.w, d.row2.w));
                for (int axis = 0; axis < 3; ++axis) {
                    if (std::abs(eye[axis]) <= 0.5f)
                        continue;  // sees this pair edge on or
                                   // from inside
                    const int side = eye[axis] > 0 ? 1 : 0;
                    const int u = 1 << ((axis + 1) % 3), v = 1 << ((axis + 2) % 3);
                    std::array<Vec4, 4> face;
                    for (int k = 0; k < 4; ++k)
                        face[static_cast<size_t>(k)] = corners[static_cast<size_t>(
                            (side << axis) | (k & 1 ? u : 0) | (k & 2 ? v : 0))];
                    cover(face.data(), 4, kPlaneEdges, 4, width, height);
                }
            } else {
                const Vec4 cy1 = clip(d.row0.y, d.row1.y, d.row2.y, 0);
                if (!planeFacesCamera(Mat4(cx / half, cy1, cz / half, centre), b.mirrored))
                    continue;
                for (size_t c = 0; c < 4; ++c)
                    corners[c] = centre + (c & 1 ? cx : -cx) + (c & 2 ? cz : -cz);
                cover(corners.data(), 4, kPlaneEdges, 4, width, height);
            }
        }
    }

    // What is left of each column, bottom to top.
    for (size_t s = 0; s < strips; ++s) {
        const int x0 = static_cast<int>(s) * kStripWidth;
        const int x1 = std::min(x0 + kStripWidth, width);
        auto& rows = covered_[s];
        std::sort(rows.begin(), rows.end(),
                  [](const Rows& a, const Rows& b) { return a.from < b.from; });
        int open = 0;  // the first row not yet covered nor given to the sky
        for (const Rows& r : rows) {
            if (r.from > open) rects_.push_back({x0, open, x1, r.from});
            open = std::max(open, r.to);
        }
        if (open < height) rects_.push_back({x0, open, x1, height});
    }
    for (const PixelRect& r : rects_)
        pixels_ += r.area();
}

void SkyCover::cover(const Vec4* corners, int cornerCount, const int (*edges)[2], int edgeCount,
                     int width, int height) {
    // What of the shape lies between the near plane and (a little short of) the far one: its
    // corners there and where its edges cross either plane. Its outline on screen is the
    // convex hull of those points.
    std::array<Point, 32> points;
    int n = 0;
    auto nearSide = [](const Vec4& c) { return c.z + c.w; };
    auto farSide = [](const Vec4& c) { return (1 - kFarMargin) * c.w - c.z; };
    bool usable = true;
    auto keep = [&](const Vec4& c) {
        // Between the two planes w is positive; a corner at the eye itself cannot be placed.
        if (!(c.w > 1e-6f)) {
            usable = false;
            return;
        }
        const Point p{(c.x / c.w * 0.5f + 0.5f) * static_cast<float>(width),
                      (c.y / c.w * 0.5f + 0.5f) * static_cast<float>(height)};
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            usable = false;
            return;
        }
        points[static_cast<size_t>(n++)] = p;
    };
    for (int c = 0; c < cornerCount; ++c) {
        if (nearSide(corners[c]) >= 0 && farSide(corners[c]) >= 0) keep(corners[c]);
    }
    // All corners between the planes (most shapes): no edge crosses either.
    for (int e = 0; e < edgeCount && n < cornerCount; ++e) {
        const Vec4& a = corners[edges[e][0]];
        const Vec4& b = corners[edges[e][1]];
        const float na = nearSide(a), nb = nearSide(b), fa = farSide(a), fb = farSide(b);
        if ((na < 0) != (nb < 0)) {
            const Vec4 p = a + (b - a) * (na / (na - nb));
            if (farSide(p) >= 0) keep(p);
        }
        if ((fa < 0) != (fb < 0)) {
            const Vec4 p = a + (b - a) * (fa / (fa - fb));
            if (nearSide(p) >= 0) keep(p);
        }
    }
    if (!usable || n < 3) return;

    // The hull's lower and upper chains, left to right.
    std::sort(points.begin(), points.begin() + n,
              [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::array<Point, 32> lower, upper;
    int nl = 0, nu = 0;
    for (int i = 0; i < n; ++i) {
        while (nl >= 2 && cross(lower[nl - 2], lower[nl - 1], points[i]) <= 0)
            --nl;
        lower[nl++] = points[i];
        while (nu >= 2 && cross(upper[nu - 2], upper[nu - 1], points[i]) >= 0)
            --nu;
        upper[nu++] = points[i];
    }
    const float left = points[0].x, right = points[n - 1].x;
    if (!(right - left > 2 * kEdgeMargin)) return;

    // Each column the hull spans from side to side (a margin beyond): the rows it holds over
    // the whole width. The lower chain is convex and the upper concave, so their worst over
    // the width is at one of its two sides.
    const auto strips = static_cast<float>(covered_.size());
    const float firstStrip =
        std::clamp(std::ceil((left + kEdgeMargin) / kStripWidth), 0.0f, strips);
    for (int s = static_cast<int>(firstStrip); s < static_cast<int>(covered_.size()); ++s) {
        const float xa = static_cast<float>(s * kStripWidth) - kEdgeMargin;
        const float xb = static_cast<float>(std::min((s + 1) * kStripWidth, width)) + kEdgeMargin;
        if (xa < left) continue;
        if (xb > right) break;
        const float lo = std::max(heightAt(lower.data(), nl, xa), heightAt(lower.data(), nl, xb));
        const float hi = std::min(heightAt(upper.data(), nu, xa), heightAt(upper.data(), nu, xb));
        // Rows whose centres (row + 0.5) lie a margin inside.
        const float from = std::ceil(lo + kEdgeMargin - 0.5f);
        const float to = std::floor(hi - kEdgeMargin - 0.5f) + 1;
        const auto rowFrom = static_cast<int>(std::clamp(from, 0.0f, static_cast<float>(height)));
        const auto rowTo = static_cast<int>(std::clamp(to, 0.0f, static_cast<float>(height)));
        if (rowTo > rowFrom) covered_[static_cast<size_t>(s)].push_back({rowFrom, rowTo});
    }
}

}  // namespace sb
