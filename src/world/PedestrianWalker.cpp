/*
 * Copies the path's child positions once at start, then spends each frame's walking distance along
 * them in a loop. Because the points are copies, moving the path later does not move the route.
 * The walker keeps its own height; only x and z come from the points.
 */
#include "world/PedestrianWalker.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"

using namespace sb;

SB_REFLECT(PedestrianWalker, sb::Behaviour) {
    r.field("path", &PedestrianWalker::path)
        .describe("The object whose children, in child order, are the walk's way points");
    r.field("speed", &PedestrianWalker::speed).describe("Walking speed, in metres per second");
    r.field("startIndex", &PedestrianWalker::startIndex).describe("The way point walked to first");
    r.field("target", &PedestrianWalker::target)
        .describe("Index of the way point being walked to; read only");
}

namespace {
constexpr float kArrived = 0.05f;
}

void PedestrianWalker::onStart() {
    points_.clear();
    facing_.forget();
    if (SceneObject* p = path.get()) {
        for (SceneObject* c : p->transform().children())
            points_.push_back(c->transform().position());
    }
    const int n = waypointCount();
    // Wraps in both directions: with 5 points, 7 becomes 2 and -1 becomes 4.
    target = n > 0 ? ((startIndex % n) + n) % n : 0;
}

void PedestrianWalker::onFrame() {
    if (points_.empty()) return;
    const float dt = world().time().deltaTime;
    if (dt <= 0) return;
    Transform& t = transform();
    Vec3 pos = t.position();
    float step = speed * dt;
    bool placed = false;  // the transform already holds pos
    // Round a corner within the same frame rather than stalling on it.
    for (int guard = 0; guard < 4 && step > 0; ++guard) {
        const Vec3 goal(points_[static_cast<size_t>(target)].x, pos.y,
                        points_[static_cast<size_t>(target)].z);
        const Vec3 to = goal - pos;
        const float dist = glm::length(to);
        // Skipping short distances also keeps the division below away from zero.
        if (dist > kArrived) {
            const Vec3 dir = to / dist;
            const float move = std::min(step, dist);
            const Vec3 from = pos;
            pos += dir * move;
            // With 0.14 m to walk and 0.1 m to the corner, 0.04 m is left for the next point.
            step -= move;
            t.setPositionAndRotation(pos, facing_.towards(from, goal, dir, pos));
            placed = true;
        }
        if (glm::length(goal - pos) <= kArrived) {
            target = (target + 1) % waypointCount();
        } else {
            break;
        }
    }
    // Set again only when nothing above did: once more would tell everything below of the
    // same move a second time.
    if (!placed) t.setPosition(pos);
}
