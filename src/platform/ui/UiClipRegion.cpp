#include "platform/ui/UiClipRegion.h"

#include <algorithm>
#include <cmath>

namespace sb {
namespace {

// Points this close to an edge count as on it, so that a shape lying exactly along a mask's
// side is kept whole rather than cut into slivers.
constexpr float kOnEdge = 1e-4f;

UiVertex between(const UiVertex& p, const UiVertex& q, float t) {
    return UiVertex{p.position + (q.position - p.position) * t, p.uv + (q.uv - p.uv) * t,
                    p.color + (q.color - p.color) * t};
}
Vec2 between(Vec2 p, Vec2 q, float t) {
    return p + (q - p) * t;
}
Vec2 positionOf(const UiVertex& v) {
    return v.position;
}
Vec2 positionOf(Vec2 v) {
    return v;
}

float signedArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2 u = p[i], v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return 0.5f * a;
}

}  // namespace

UiClipRegion::UiClipRegion(std::vector<Vec2> polygon) {
    for (const Vec2& p : polygon) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    }
    const float area = signedArea(polygon);
    if (polygon.size() < 3 || !(std::fabs(area) > 1e-6f)) return;
    if (area < 0) std::reverse(polygon.begin(), polygon.end());
    // Repeated points would give edges without a direction.
    std::vector<Vec2> pts;
    for (const Vec2& p : polygon) {
        if (pts.empty() || glm::length(p - pts.back()) > kOnEdge) pts.push_back(p);
    }
    while (pts.size() > 1 && glm::length(pts.front() - pts.back()) <= kOnEdge)
        pts.pop_back();
    if (pts.size() < 3) return;
    points_ = std::move(pts);
    min_ = max_ = points_[0];
    for (size_t i = 0; i < points_.size(); ++i) {
        const Vec2 e = points_[(i + 1) % points_.size()] - points_[i];
        // Positive area turns from +x towards +y, so the inside lies to the left of each edge.
        normals_.push_back(Vec2(-e.y, e.x) / glm::length(e));
        min_ = glm::min(min_, points_[i]);
        max_ = glm::max(max_, points_[i]);
    }
}

float UiClipRegion::side(size_t edge, Vec2 p) const {
    return glm::dot(p - points_[edge], normals_[edge]);
}

bool UiClipRegion::contains(Vec2 p) const {
    if (empty()) return false;
    for (size_t i = 0; i < points_.size(); ++i) {
        if (!(side(i, p) >= -kOnEdge)) return false;
    }
    return true;
}

namespace {

// Cuts a convex polygon down to the inner side of every edge of the region in turn.
template <class V, class Side>
void clipPolygon(size_t edges, Side side, std::vector<V>& poly, std::vector<V>& scratch) {
    for (size_t e = 0; e < edges && !poly.empty(); ++e) {
        scratch.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const V& prev = poly[(i + poly.size() - 1) % poly.size()];
            const V& cur = poly[i];
            const float dp = side(e, positionOf(prev));
            const float dc = side(e, positionOf(cur));
            const bool prevIn = dp >= -kOnEdge, curIn = dc >= -kOnEdge;
            if (prevIn != curIn) scratch.push_back(between(prev, cur, dp / (dp - dc)));
            if (curIn) scratch.push_back(cur);
        }
        poly.swap(scratch);
        if (poly.size() < 3) poly.clear();
    }
}

}  // namespace

UiClipRegion UiClipRegion::intersect(const UiClipRegion& other) const {
    if (empty() || other.empty()) return {};
    std::vector<Vec2> poly = points_, scratch;
    clipPolygon(
        other.points_.size(), [&](size_t e, Vec2 p) { return other.side(e, p); }, poly, scratch);
    return UiClipRegion(std::move(poly));
}

void UiClipRegion::clipTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c,
                                std::vector<UiVertex>& out) const {
    if (empty()) return;
    const Vec2 lo = glm::min(a.position, glm::min(b.position, c.position));
    const Vec2 hi = glm::max(a.position, glm::max(b.position, c.position));
    if (lo.x > max_.x || lo.y > max_.y || hi.x < min_.x || hi.y < min_.y) return;
    // Most triangles lie wholly inside: keep them as they are.
    if (contains(a.position) && contains(b.position) && contains(c.position)) {
        out.insert(out.end(), {a, b, c});
        return;
    }
    std::vector<UiVertex> poly{a, b, c}, scratch;
    clipPolygon(
        points_.size(), [&](size_t e, Vec2 p) { return side(e, p); }, poly, scratch);
    // What is left is convex: a fan around its first point, in the triangle's own winding.
    for (size_t i = 2; i < poly.size(); ++i)
        out.insert(out.end(), {poly[0], poly[i - 1], poly[i]});
}

}  // namespace sb
