#pragma once

#include <limits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace sb {
class World;
}

// The roads traffic drives on: junctions (`nodes`, world positions on the ground) joined by
// two-way roads (`links`, pairs of node indices). Cars keep to the right: each direction of a
// road has one lane, `laneOffset` metres to the right of the centre line, and a junction is
// the square of `junctionRadius` around its node where cars leave one lane for the next.
class RoadGraph : public sb::Behaviour {
  public:
    std::vector<sb::Vec3> nodes;
    std::vector<int> links;  // flat pairs: a0, b0, a1, b1, ...
    float laneOffset = 2.0f;
    float junctionRadius = 6.0f;
    float roadHalfWidth = 4.0f;  // centre line to kerb

    // The first enabled graph of the loaded scenes, or null.
    static RoadGraph* find(const sb::World& world);

    int nodeCount() const { return static_cast<int>(nodes.size()); }
    // The nodes a road leads to from `node`; empty for an index out of range.
    const std::vector<int>& neighbours(int node) const;
    bool linked(int a, int b) const;
    // Pairs with an index out of range or a node linked to itself are left out (logged once).
    int linkCount() const;

    // The straight part of the lane from `a` towards `b`: from where it leaves the junction
    // at `a` to where it enters the one at `b`. False for an unlinked pair.
    bool lane(int a, int b, sb::Vec3& start, sb::Vec3& end) const;
    // Ground distance (XZ) from `p` to the nearest road's centre line; infinity without roads.
    float distanceToRoad(const sb::Vec3& p) const;
    // Whether `p` lies on a road: within roadHalfWidth of a centre line (a little slack for
    // the corners of junctions).
    bool onRoad(const sb::Vec3& p) const;

    // Where on the roads a point is nearest: the road's two junctions and the nearest point of
    // its centre line (on the ground). Without roads `a` and `b` are -1 and `distance` infinite.
    struct Spot {
        int a = -1, b = -1;
        sb::Vec3 point{0};
        float distance = std::numeric_limits<float>::infinity();
    };
    Spot nearestRoad(const sb::Vec3& p) const;

    void onCreate() override;
    // Rebuilds the neighbour lists (after code changed nodes or links).
    void rebuild();

  private:
    std::vector<std::vector<int>> adjacency_;
    std::vector<std::pair<int, int>> valid_;
    bool built_ = false;
};
