/*
 * Turns flat pairs of node indices into a two-way neighbour table and a list of accepted roads,
 * then answers lane and nearest-road queries. The tables come from rebuild(), which runs on
 * creation or at the first query that finds them unbuilt; after nodes or links change it has to be
 * called again. Distances are measured on the ground plane, ignoring height.
 */
#include "world/RoadGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/World.h"

using namespace sb;

SB_REFLECT(RoadGraph, sb::Behaviour) {
    r.field("nodes", &RoadGraph::nodes).describe("The junctions, as world positions on the ground");
    r.field("links", &RoadGraph::links)
        .describe("The two-way roads, as flat pairs of node indices: a0, b0, a1, b1, ...");
    r.field("laneOffset", &RoadGraph::laneOffset)
        .describe("Metres from a road's centre line to the middle of its lane");
    r.field("junctionRadius", &RoadGraph::junctionRadius)
        .describe("Half the side of a junction's square, in metres");
    r.field("roadHalfWidth", &RoadGraph::roadHalfWidth)
        .describe("Metres from the centre line to the kerb");
    r.op("rebuild", &RoadGraph::rebuild)
        .describe("Rebuilds the neighbour lists after nodes or links changed");
}

namespace {

Vec3 flat(const Vec3& v) {
    return Vec3(v.x, 0, v.z);
}

// The point of the segment a-b nearest to p, on the ground.
Vec3 segmentPoint(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ab = flat(b - a);
    const float len2 = glm::dot(ab, ab);
    // Clamping keeps the point between the ends; a segment of zero length yields a instead of
    // dividing by zero.
    const float t = len2 > 0 ? std::clamp(glm::dot(flat(p - a), ab) / len2, 0.0f, 1.0f) : 0.0f;
    return flat(a) + ab * t;
}

}  // namespace

RoadGraph* RoadGraph::find(const World& world) {
    for (RoadGraph* g : world.findComponents<RoadGraph>()) {
        if (g->isActiveAndEnabled()) return g;
    }
    return nullptr;
}

void RoadGraph::onCreate() {
    rebuild();
}

void RoadGraph::rebuild() {
    built_ = true;
    adjacency_.assign(nodes.size(), {});
    valid_.clear();
    int dropped = 0;
    const int n = nodeCount();
    for (size_t i = 0; i + 1 < links.size(); i += 2) {
        const int a = links[i], b = links[i + 1];
        if (a < 0 || b < 0 || a >= n || b >= n || a == b) {
            ++dropped;
            continue;
        }
        auto& na = adjacency_[static_cast<size_t>(a)];
        // Looking on one side is enough because both directions are added together, so 5,2 after
        // 2,5 is caught too. Repeats are not counted as dropped.
        if (std::find(na.begin(), na.end(), b) != na.end()) continue;  // listed twice
        na.push_back(b);
        adjacency_[static_cast<size_t>(b)].push_back(a);
        valid_.emplace_back(a, b);
    }
    // A lone index at the end has no partner; the loop never reads it.
    if (links.size() % 2 != 0) ++dropped;
    if (dropped > 0)
        log("RoadGraph: " + std::to_string(dropped) + " link(s) left out on " + object().name());
}

const std::vector<int>& RoadGraph::neighbours(int node) const {
    static const std::vector<int> kNone;
    if (!built_) const_cast<RoadGraph*>(this)->rebuild();
    // An index out of range gets the shared empty list, so callers such as linked() need no check
    // of their own.
    if (node < 0 || node >= static_cast<int>(adjacency_.size())) return kNone;
    return adjacency_[static_cast<size_t>(node)];
}

bool RoadGraph::linked(int a, int b) const {
    const auto& na = neighbours(a);
    return std::find(na.begin(), na.end(), b) != na.end();
}

int RoadGraph::linkCount() const {
    if (!built_) const_cast<RoadGraph*>(this)->rebuild();
    return static_cast<int>(valid_.size());
}

bool RoadGraph::lane(int a, int b, Vec3& start, Vec3& end) const {
    // This also rejects indices out of range before they are used on nodes.
    if (!linked(a, b)) return false;
    const Vec3 pa = nodes[static_cast<size_t>(a)];
    const Vec3 pb = nodes[static_cast<size_t>(b)];
    Vec3 dir = flat(pb - pa);
    const float len = glm::length(dir);
    if (len <= 0) return false;
    dir /= len;
    // The direction turned a quarter on the ground: a road along +z gives +x. Swapping a and b
    // flips it, so the two directions get lanes on opposite sides of the centre line.
    const Vec3 right(dir.z, 0, -dir.x);
    // A road shorter than two junctions keeps a tiny straight part in its middle.
    const float cut = std::min(junctionRadius, len * 0.45f);
    start = pa + dir * cut + right * laneOffset;
    end = pb - dir * cut + right * laneOffset;
    return true;
}

float RoadGraph::distanceToRoad(const Vec3& p) const {
    return nearestRoad(p).distance;
}

bool RoadGraph::onRoad(const Vec3& p) const {
    // The extra quarter metre lets a point just past the kerb still count as on the road.
    return distanceToRoad(p) <= roadHalfWidth + 0.25f;
}

RoadGraph::Spot RoadGraph::nearestRoad(const Vec3& p) const {
    if (!built_) const_cast<RoadGraph*>(this)->rebuild();
    Spot best;
    for (auto [a, b] : valid_) {
        const Vec3 q =
            segmentPoint(p, nodes[static_cast<size_t>(a)], nodes[static_cast<size_t>(b)]);
        const float d = glm::length(flat(p) - q);
        // The strict comparison keeps the earlier link on a tie, as at a junction where several
        // roads meet; without accepted links the default Spot is returned.
        if (d < best.distance) best = {a, b, q, d};
    }
    return best;
}
