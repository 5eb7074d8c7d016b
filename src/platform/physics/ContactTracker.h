#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

class btCollisionDispatcher;

namespace sb {

class Collider;
class RigidBody;
struct ColliderRecord;

// Turns Bullet's contact manifolds into "started touching" and "stopped touching" events
// per pair of colliders. Pairs are kept sorted by the colliders' ids, so events come in the
// same order on every run. Pairs whose two sides both sleep are not read from Bullet again:
// they cannot have changed, and skipping them keeps a settled pile of blocks cheap.
class ContactTracker {
  public:
    struct Event {
        Collider* a = nullptr;  // the collider with the lower id
        Collider* b = nullptr;
        RigidBody* bodyA = nullptr;  // the bodies they are part of, if any
        RigidBody* bodyB = nullptr;
        Vec3 point{0};
        Vec3 normalOnA{0};       // pointing from b towards a
        Vec3 velocityOfBOnA{0};  // b's velocity minus a's, before the step
        bool trigger = false;    // one of them is a trigger
        bool began = true;       // false: they stopped touching
    };

    // Reads the manifolds after a step; points farther apart than `touchDistance` do not count.
    void update(btCollisionDispatcher& dispatcher, float touchDistance);
    const std::vector<Event>& events() const { return events_; }

    // A collider left the simulation: its pairs end without an event.
    void forget(const ColliderRecord* record);
    // Whether the two colliders touched at the last step.
    bool touching(const Collider& a, const Collider& b) const;
    size_t pairCount() const { return touching_.size(); }

  private:
    struct Pair {
        uint64_t key;
        ColliderRecord* a;
        ColliderRecord* b;
        Vec3 point;
        Vec3 normalOnA;
        bool gone;
    };
    void collect(btCollisionDispatcher& dispatcher, float touchDistance);
    void addPair(ColliderRecord* r0, ColliderRecord* r1, const Vec3& point, const Vec3& normalOn0);
    void emit(const Pair& p, bool began);

    std::vector<Pair> fresh_;     // read from Bullet this step
    std::vector<Pair> touching_;  // all pairs in contact after the last step, sorted
    std::vector<Pair> merged_;
    std::vector<Event> events_;
};

}  // namespace sb
