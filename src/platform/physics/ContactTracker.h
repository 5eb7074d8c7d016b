#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/math/Math.h"

class btPersistentManifold;

namespace sb {

class Collider;
class RigidBody;
struct ColliderRecord;

// Turns Bullet's contact manifolds into "started touching" and "stopped touching" events per
// pair of colliders. Two colliders touch while Bullet keeps contact points between them.
//
// Bullet reports when a manifold gets its first point and loses its last; only those
// manifolds are read after a step (and those of compound bodies, whose points may move from
// one part to another), so a settled pile of blocks costs nothing. Pairs are kept sorted by
// the colliders' ids, so events come in the same order on every run. A body rebuilt between
// two steps (a new part, a kinematic switch) loses and regains its points in between: its
// pairs carry on without events.
class ContactTracker {
  public:
    struct Event {
        Collider* a = nullptr;  // the collider with the lower id
        Collider* b = nullptr;
        RigidBody* bodyA = nullptr;  // the bodies they are part of or ride on, if any
        RigidBody* bodyB = nullptr;
        Vec3 point{0};
        Vec3 normalOnA{0};       // pointing from b towards a
        Vec3 velocityOfBOnA{0};  // b's velocity minus a's, before the step
        bool trigger = false;    // one of them is a trigger
        bool began = true;       // false: they stopped touching
    };

    // The records of two Bullet objects, lower address first.
    using Owners = std::pair<const void*, const void*>;

    ContactTracker();
    ~ContactTracker();
    ContactTracker(const ContactTracker&) = delete;
    ContactTracker& operator=(const ContactTracker&) = delete;

    // After a step: what started and stopped touching since the last update.
    void update();
    const std::vector<Event>& events() const { return events_; }

    // A collider leaves the simulation: its pairs end without an event.
    void forget(const ColliderRecord* record);
    // Whether the two colliders touched at the last update.
    bool touching(const Collider& a, const Collider& b) const;
    size_t pairCount() const { return touching_.size(); }

    // From Bullet's manifold hooks.
    void manifoldStarted(const btPersistentManifold* m);
    void manifoldEnded(const btPersistentManifold* m);

  private:
    struct Pair {
        uint64_t key;
        ColliderRecord* a;
        ColliderRecord* b;
        Vec3 point;
        Vec3 normalOnA;
        bool gone;
    };
    void read(const btPersistentManifold* m);
    void addPair(ColliderRecord* r0, ColliderRecord* r1, const Vec3& point, const Vec3& normalOn0);
    void emit(const Pair& p, bool began);
    bool ended(const Pair& p) const;

    std::vector<const btPersistentManifold*> started_;   // plain manifolds that got points
    std::vector<const btPersistentManifold*> compound_;  // compound manifolds with points
    std::vector<Owners> endedOwners_;  // Bullet objects whose manifold lost its points
    std::vector<Pair> fresh_;          // read from Bullet at this update
    std::vector<Pair> touching_;       // all pairs in contact, sorted by key
    std::vector<Pair> merged_;
    std::vector<Event> events_;
    bool forgotten_ = false;
};

}  // namespace sb
