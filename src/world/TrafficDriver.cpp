#include "world/TrafficDriver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/audio/AudioSource.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "world/RoadGraph.h"

using namespace sb;

namespace {
// Goes up whenever a driver is made or goes: what lies below a driver may have changed.
uint64_t gDriverChanges = 0;
}  // namespace

SB_REFLECT(TrafficDriver, sb::Behaviour) {
    r.field("cruiseSpeed", &TrafficDriver::cruiseSpeed)
        .describe("Speed on a straight road, in metres per second");
    r.field("turnSpeed", &TrafficDriver::turnSpeed)
        .describe("Speed through a junction curve, in metres per second");
    r.field("acceleration", &TrafficDriver::acceleration)
        .describe("Speeding up, in metres per second squared");
    r.field("braking", &TrafficDriver::braking)
        .describe("Slowing down, in metres per second squared");
    r.field("lookAhead", &TrafficDriver::lookAhead)
        .describe("Length of the look-ahead ray, in metres");
    r.field("stopGap", &TrafficDriver::stopGap)
        .describe("Metres the car stands behind what blocks it");
    r.field("frontOffset", &TrafficDriver::frontOffset)
        .describe("Origin of the look-ahead ray in the car's own space (the bumper)");
    r.field("hull", &TrafficDriver::hull)
        .describe("The car's solid part; the car is wrecked once it is gone");
    r.field("speed", &TrafficDriver::speed).describe("The car's speed now, in metres per second");
    r.field("fromNode", &TrafficDriver::fromNode)
        .describe("The junction the car comes from (-1 before it is placed)");
    r.field("toNode", &TrafficDriver::toNode)
        .describe("The junction the car drives to (-1 before it is placed)");
    r.field("blocked", &TrafficDriver::blocked)
        .describe("Something is in the car's way this frame");
    r.classWide("gDriverChanges", &gDriverChanges);
}

namespace {

float cross2(const Vec3& a, const Vec3& b) {
    return a.x * b.z - a.z * b.x;
}

Vec3 flatDir(const Vec3& from, const Vec3& to) {
    Vec3 d(to.x - from.x, 0, to.z - from.z);
    const float len = glm::length(d);
    return len > 0 ? d / len : math::kForward;
}

// Frames between look-ahead rays while the road is clear. A ray reaches 16 m and a car at
// cruising speed needs under 7 m to stop short of what it finds, so a clear road looked at
// every fourth frame (a car goes under a metre in that time) still stops it in time; a car
// that saw something looks every frame until the road is clear again.
constexpr int kRayEvery = 4;

// How far ahead a car slows for the curve it is coming to.
constexpr float kSlowForCurve = 12.0f;
// A car ahead counts when it heads this much our way (cosine): cars crossing a junction
// across our path pass without a stop, so junctions never lock up.
constexpr float kSameWay = 0.3f;

// The turn about the vertical that faces a level unit heading: half the angle from straight
// ahead, from the heading's cosine (its z) and sine (its x), without the matrix a general look
// rotation goes through. Facing nearly backwards the half angle's sine is the larger, and is
// worked out first so that neither is divided by a number near zero.
Quat yawTowards(const Vec3& heading) {
    const float c = std::clamp(heading.z, -1.0f, 1.0f);
    if (c > -0.5f) {
        const float w = std::sqrt((1 + c) * 0.5f);
        return glm::normalize(Quat(w, 0, heading.x / (2 * w), 0));
    }
    const float y = std::copysign(std::sqrt((1 - c) * 0.5f), heading.x);
    return glm::normalize(Quat(heading.x / (2 * y), 0, y, 0));
}

bool taggedPlayerAbove(const SceneObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent()) {
        if (t->object().tag() == "Player") return true;
    }
    return false;
}

// Whether the scenery (the colliders without a body) is only ever roadside to a look-ahead
// ray: none of it lies below a driver or an object tagged "Player". Worked out again only when
// the physics' static colliders, the objects (made, destroyed, moved to another parent,
// switched on or off, tagged) or the drivers changed. A collider on or below an object the
// physics simulates a body for is part of a body, never scenery: when every driver and every
// object tagged "Player" has such a body (every car and the player do), the answer needs no
// look at the scenery itself.
class TrafficLookout : public WorldSystem {
  public:
    static TrafficLookout& of(World& world) {
        if (auto* l = world.system<TrafficLookout>()) return *l;
        return world.addSystem<TrafficLookout>();
    }

    bool sceneryOnly(const World& world, const PhysicsWorld& physics) {
        if (known_ && statics_ == physics.staticCollidersStamp() &&
            activations_ == world.activationStamp() && drivers_ == gDriverChanges)
            return sceneryOnly_;
        bool onBodies = true;
        for (const TrafficDriver* d : world.findComponents<TrafficDriver>(true)) {
            // Below a switched-off object nothing is in the simulation.
            if (d->object().activeInTree() && !physics.bodyAbove(d->object())) {
                onBodies = false;
                break;
            }
        }
        if (onBodies) {
            world.findAllWithTag("Player", players_);
            for (const SceneObject* p : players_) {
                if (!physics.bodyAbove(*p)) {
                    onBodies = false;
                    break;
                }
            }
        }
        bool only = true;
        if (!onBodies) {
            physics.forEachStaticCollider([&](Collider& c) {
                if (only &&
                    (c.object().componentAbove<TrafficDriver>() || taggedPlayerAbove(c.object())))
                    only = false;
            });
        }
        sceneryOnly_ = only;
        known_ = true;
        statics_ = physics.staticCollidersStamp();
        activations_ = world.activationStamp();
        drivers_ = gDriverChanges;
        return sceneryOnly_;
    }

  private:
    bool known_ = false;
    bool sceneryOnly_ = false;
    uint64_t statics_ = 0, activations_ = 0, drivers_ = 0;
    std::vector<SceneObject*> players_;
};

}  // namespace

Vec3 TrafficDriver::Curve::point(float t) const {
    const float u = 1 - t;
    return p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t);
}

Vec3 TrafficDriver::Curve::tangent(float t) const {
    return (p1 - p0) * (2 * (1 - t)) + (p2 - p1) * (2 * t);
}

TrafficDriver::Curve TrafficDriver::makeCurve(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
    Curve c{p0, p1, p2, 0};
    Vec3 prev = p0;
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i) {
        const Vec3 p = c.point(static_cast<float>(i) / kSteps);
        c.length += glm::length(p - prev);
        prev = p;
    }
    c.length = std::max(c.length, 0.01f);
    return c;
}

bool TrafficDriver::wrecked() const {
    // A hull that was set and has gone (destroyed or switched off) means the car was wrecked.
    if (!hadHull_) return false;
    const SceneObject* h = hull.get();
    return !h || !h->activeInTree();
}

bool TrafficDriver::driving() const {
    return !isDestroyed() && isActiveAndEnabled() && placed() && !wrecked();
}

bool TrafficDriver::place(RoadGraph& graph, int from, int to, float along) {
    Vec3 s, e;
    if (!graph.lane(from, to, s, e)) return false;
    graph_.reset(&graph);
    enterLane(from, to);
    along_ = std::clamp(along, 0.0f, piece_.length);
    pose();
    return true;
}

bool TrafficDriver::placeNearest(RoadGraph& graph) {
    const Vec3 p = transform().position();
    const Vec3 fwd = transform().forward();
    float best = std::numeric_limits<float>::infinity();
    int bestFrom = -1, bestTo = -1;
    float bestAlong = 0;
    for (int a = 0; a < graph.nodeCount(); ++a) {
        for (int b : graph.neighbours(a)) {
            Vec3 s, e;
            if (!graph.lane(a, b, s, e)) continue;
            const Vec3 d = flatDir(s, e);
            if (glm::dot(d, Vec3(fwd.x, 0, fwd.z)) < 0) continue;  // the other way
            const float len = glm::length(Vec3(e.x - s.x, 0, e.z - s.z));
            const float t = std::clamp(glm::dot(Vec3(p.x - s.x, 0, p.z - s.z), d), 0.0f, len);
            const Vec3 q = s + d * t;
            const float dist = glm::length(Vec3(p.x - q.x, 0, p.z - q.z));
            if (dist < best) {
                best = dist;
                bestFrom = a;
                bestTo = b;
                bestAlong = t;
            }
        }
    }
    if (bestFrom < 0) return false;
    return place(graph, bestFrom, bestTo, bestAlong);
}

void TrafficDriver::enterLane(int from, int to) {
    Vec3 s, e;
    graph_->lane(from, to, s, e);
    fromNode = from;
    toNode = to;
    inJunction_ = false;
    piece_ = makeCurve(s, (s + e) * 0.5f, e);
    nextNode_ = chooseAfter(from, to);
}

int TrafficDriver::chooseAfter(int from, int at) {
    const auto& next = graph_->neighbours(at);
    int choices = 0;
    for (int n : next)
        choices += n != from ? 1 : 0;
    if (choices == 0) return from;  // dead end: turn around
    int pick = world().random().range(0, choices);
    for (int n : next) {
        if (n == from) continue;
        if (pick-- == 0) return n;
    }
    return from;
}

void TrafficDriver::enterJunction() {
    const int a = fromNode, b = toNode, c = nextNode_;
    Vec3 s1, e1, s2, e2;
    if (!graph_->lane(a, b, s1, e1) || !graph_->lane(b, c, s2, e2)) {
        enterLane(b, c);  // the graph changed under us; carry on from the node
        return;
    }
    const Vec3 d1 = flatDir(s1, e1);
    const Vec3 d2 = flatDir(s2, e2);
    Vec3 control;
    const float turn = cross2(d1, d2);
    if (std::fabs(turn) > 0.05f) {
        // Where the two lane lines cross: the corner the curve rounds.
        const float u = cross2(s2 - e1, d2) / turn;
        control = e1 + d1 * u;
    } else if (glm::dot(d1, d2) > 0) {
        control = (e1 + s2) * 0.5f;  // straight on
    } else {
        control = graph_->nodes[static_cast<size_t>(b)] + d1 * graph_->junctionRadius;  // U-turn
        control.y = e1.y;
    }
    inJunction_ = true;
    piece_ = makeCurve(e1, control, s2);
}

TrafficDriver::TrafficDriver() {
    ++gDriverChanges;
}

TrafficDriver::~TrafficDriver() {
    ++gDriverChanges;
}

float TrafficDriver::obstacleAhead(const Vec3& origin, const Vec3& dir, float& otherSpeed) {
    otherSpeed = 0;
    PhysicsWorld& physics = PhysicsWorld::of(world());
    // What stops a car is on a body (another car, the player, anything loose) or belongs to a
    // car or the player; the roadside never does. A ray that can meet nothing on a body, in a
    // world whose scenery is all roadside, is not cast: it could only have found the roadside.
    if (!physics.rayMayMeetBody(origin, dir, lookAhead) &&
        TrafficLookout::of(world()).sceneryOnly(world(), physics))
        return -1;
    auto hit = physics.raycast(origin, dir, lookAhead, kAllLayers, false);
    if (!hit || !hit->object) return -1;
    if (auto* other = hit->object->componentAbove<TrafficDriver>()) {
        if (other == this) return -1;
        if (glm::dot(other->transform().forward(), dir) < kSameWay) return -1;
        otherSpeed = other->speed;
        return hit->distance;
    }
    if (taggedPlayerAbove(*hit->object)) return hit->distance;
    // Something loose on the road (a wreck part, a fallen object): wait for it.
    if (hit->rigidBody && !hit->rigidBody->isKinematic()) return hit->distance;
    return -1;  // buildings and scenery at the roadside
}

void TrafficDriver::setEngineAudible(bool on) {
    if (on == engineOn_) return;
    engineOn_ = on;
    auto* source = component<AudioSource>();
    if (!source) return;
    if (on) {
        source->loop = true;
        source->play();
    } else {
        source->stop();
    }
}

void TrafficDriver::onStart() {
    hadHull_ = hull.get() != nullptr;
    // Cars placed in the same frame take turns with their rays.
    rayPhase_ = static_cast<int>(transform().position().x * 7 + transform().position().z * 3) &
                (kRayEvery - 1);
    if (!graph_.get()) {
        if (RoadGraph* g = RoadGraph::find(world())) placeNearest(*g);
    }
}

void TrafficDriver::onFrame() {
    if (wrecked()) {
        // Destroyed: the wreck stays where it happened, out of the traffic.
        speed = 0;
        setEngineAudible(false);
        object().setActive(false);
        return;
    }
    const RoadGraph* g = graph_.get();
    if (!g) return;
    const int n = g->nodeCount();
    if (fromNode < 0 || toNode < 0 || nextNode_ < 0 || fromNode >= n || toNode >= n ||
        nextNode_ >= n) {
        graph_.reset();  // the graph lost the nodes this car was using: it stays parked
        speed = 0;
        return;
    }
    const float dt = world().time().deltaTime;
    if (dt <= 0) return;

    float target = inJunction_ ? turnSpeed : cruiseSpeed;
    if (!inJunction_) {
        // Slow down before a curve; straight across keeps the speed.
        const Vec3& n = graph_->nodes[static_cast<size_t>(toNode)];
        const Vec3 d1 = flatDir(graph_->nodes[static_cast<size_t>(fromNode)], n);
        const Vec3 d2 = flatDir(n, graph_->nodes[static_cast<size_t>(nextNode_)]);
        const float remaining = piece_.length - along_;
        if (glm::dot(d1, d2) < 0.9f && remaining < kSlowForCurve)
            target = std::min(target, turnSpeed + remaining * 0.5f);
    }

    const Transform& t = transform();
    const Vec3 dir = t.forward();
    const Vec3 origin = t.transformPoint(frontOffset);
    float otherSpeed = 0;
    float dist = -1;
    // While something is ahead the ray goes every frame; on a clear road every fourth.
    if (lastDist_ >= 0 || ++rayPhase_ % kRayEvery == 0)
        dist = obstacleAhead(origin, dir, otherSpeed);
    lastDist_ = dist;
    blocked = dist >= 0;
    if (blocked) {
        const float gap = dist - stopGap;
        // The speed from which it can still stop in the gap, or the other car's if that is
        // higher and the gap is comfortable.
        float allowed = gap > 0 ? std::sqrt(2 * braking * 0.5f * gap) : 0;
        if (gap > 2) allowed = std::max(allowed, std::min(otherSpeed, target));
        target = std::min(target, allowed);
    }
    const float rate = target > speed ? acceleration : braking;
    speed = math::moveTowards(speed, target, rate * dt);

    along_ += speed * dt;
    // A very long frame may pass through a short curve and on; a few pieces at most.
    for (int guard = 0; along_ >= piece_.length && guard < 8; ++guard) {
        along_ -= piece_.length;
        if (inJunction_) {
            const int from = toNode, to = nextNode_;
            enterLane(from, to);
        } else {
            enterJunction();
        }
    }
    along_ = std::min(along_, piece_.length);
    pose();
    if (engineOn_) {
        // The engine note rises with the speed.
        if (auto* source = component<AudioSource>())
            source->pitch = 0.75f + 0.5f * std::min(1.0f, speed / std::max(1.0f, cruiseSpeed));
    }
}

void TrafficDriver::pose() {
    const float t = piece_.length > 0 ? along_ / piece_.length : 0;
    const Vec3 p = piece_.point(t);
    Vec3 tan = piece_.tangent(t);
    tan.y = 0;
    if (glm::length(tan) < 1e-4f) tan = transform().forward();
    // Along a straight lane the heading comes out the same, bit for bit, frame after frame:
    // its rotation is worked out again only when it differs.
    const Vec3 heading = glm::normalize(tan);
    if (!headingKnown_ || std::memcmp(&heading, &heading_, sizeof heading) != 0) {
        heading_ = heading;
        headingRotation_ = yawTowards(heading);
        headingKnown_ = true;
    }
    transform().setPositionAndRotation(p, headingRotation_);
}
