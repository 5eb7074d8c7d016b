#pragma once

#include <vector>

#include "platform/math/Math.h"
#include "platform/ui/UiDrawList.h"

namespace sb {

// A convex part of the window (pixels, top-left origin) that UI drawing and presses are kept
// inside: the screen rectangle of a mask, or the overlap of several nested ones. Being convex
// it holds a mask turned at any angle, and the overlap of two such is convex again.
// A region flattened to nothing (a mask of zero size, or masks that do not overlap) is empty:
// it shows nothing and takes no presses.
class UiClipRegion {
  public:
    UiClipRegion() = default;  // empty
    // The region inside a convex polygon given in either winding; fewer than three points, a
    // flat polygon or one with points that are not finite make an empty region.
    explicit UiClipRegion(std::vector<Vec2> polygon);

    bool empty() const { return points_.empty(); }
    // Corners in order, turning from +x towards +y (clockwise as seen, window y runs down).
    const std::vector<Vec2>& points() const { return points_; }
    Vec2 boundsMin() const { return min_; }
    Vec2 boundsMax() const { return max_; }

    bool contains(Vec2 p) const;
    // The part that both regions cover.
    UiClipRegion intersect(const UiClipRegion& other) const;
    // Appends the part of the triangle abc inside the region to `out`, as whole triangles
    // whose texture coordinates and colours follow the triangle's; nothing when it misses.
    void clipTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c,
                      std::vector<UiVertex>& out) const;

  private:
    // Signed distance of p from edge i, positive on the inner side.
    float side(size_t edge, Vec2 p) const;

    std::vector<Vec2> points_;
    std::vector<Vec2> normals_;  // inward unit normal of each edge (points_[i] -> [i + 1])
    Vec2 min_{0}, max_{0};
};

}  // namespace sb
