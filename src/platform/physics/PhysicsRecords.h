#pragma once

// What the physics keeps per simulated component. Internal to the physics module: owned by
// PhysicsWorld, so that Bullet objects are freed in a safe order whatever order the World
// tears its objects down in. Components point at their record; a record points back at its
// component only while that component is alive.

#include <cstdint>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "platform/core/Transform.h"
#include "platform/math/Math.h"
#include "platform/physics/ShapeCache.h"

namespace sb {

class Collider;
class ContactTracker;
class RigidBody;
struct ColliderRecord;
struct BodyRecord;

// The records on one transform, and the watch through which it tells the physics that code
// (or the simulation) moved it.
struct WatchedTransform : TransformWatch {
    std::vector<BodyRecord*> bodies;
    std::vector<ColliderRecord*> colliders;
    size_t index = 0;  // in PhysicsWorld::watches_
};

// Tells which record a Bullet object belongs to (btCollisionObject user index).
enum RecordKind : int { kBodyRecord = 1, kColliderRecord = 2 };

struct BodyRecord {
    ContactTracker* tracker = nullptr;  // the world's, for Bullet's manifold hooks
    RigidBody* component = nullptr;
    Transform* transform = nullptr;
    WatchedTransform* watch = nullptr;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;  // when the shape is more than one plain part
    std::vector<ColliderRecord*> parts;         // solid colliders, in compound child order
    std::vector<ColliderRecord*> riders;        // trigger colliders that move with the body
    Vec3 preStepVelocity{0};                    // for contacts' relative velocity
    Vec3 pendingVelocityChange{0};              // forces collected since the last step
    size_t index = 0;                           // in PhysicsWorld::bodies_
    bool inWorld = false;
    bool queued = false;             // waiting for a rebuild
    bool dynamic = false;            // built as a dynamic (not kinematic) body
    bool activeBefore = false;       // awake when the step began (its last move is written back)
    bool forced = false;             // in PhysicsWorld::forced_
    bool syncing = false;            // in this step's PhysicsWorld::bodiesToSync_
    bool kinematicToSave = false;    // in PhysicsWorld's list of kinematic states to save
    size_t dynamicIndex = SIZE_MAX;  // in PhysicsWorld::dynamic_
    bool offsetParts = false;        // some parts sit on objects below the body's own
};

struct ColliderRecord {
    ContactTracker* tracker = nullptr;
    Collider* component = nullptr;
    Transform* transform = nullptr;
    WatchedTransform* watch = nullptr;
    uint32_t id = 0;
    bool trigger = false;
    bool queued = false;  // waiting to find its place (static, part of a body, rider)
    bool placed = false;  // has found a place once; until then queries test it on its own
    Vec3 center{0};       // the component's centre when it was placed
    ShapeKey key;
    btCollisionShape* shape = nullptr;  // shared, from the ShapeCache
    Vec3 builtScale{0};
    BodyRecord* body = nullptr;  // the body it is part of or rides on; null: static
    int child = -1;              // index in the body's compound
    btTransform offset = btTransform::getIdentity();  // pose relative to the body
    // The counts `offset` (and the built scale) were worked out at: see PhysicsWorld::partStamp.
    uint32_t offsetStamp = 0;
    bool offsetStamped = false;
    std::unique_ptr<btCollisionObject> own;  // static colliders and triggers
    size_t index = 0;                        // in PhysicsWorld::colliders_
    size_t standaloneIndex = SIZE_MAX;       // in PhysicsWorld::standalone_
    size_t riderIndex = SIZE_MAX;            // in PhysicsWorld::riders_
    bool moved = false;                      // its transform changed: found by this step's sync
    uint32_t names = 0;  // the name counts it is in (see PhysicsWorld::collidersOnObjectsNamed)
};

// A collider not yet placed, as the queries see it until the next step places it: its pose
// and bounds, worked out at the transform's move count `moves`.
struct UnplacedCollider {
    ColliderRecord* record = nullptr;
    const Transform* transform = nullptr;
    uint32_t moves = 0;
    btTransform pose = btTransform::getIdentity();
    btVector3 min{0, 0, 0};
    btVector3 max{0, 0, 0};
};

// The collider a Bullet object (and child index, for compounds) stands for; null for the
// objects of queries.
inline ColliderRecord* colliderAt(const btCollisionObject* o, int child) {
    if (o->getUserIndex() == kColliderRecord)
        return static_cast<ColliderRecord*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyRecord) return nullptr;
    auto* b = static_cast<BodyRecord*>(o->getUserPointer());
    if (b->compound) {
        return child >= 0 && static_cast<size_t>(child) < b->parts.size()
                   ? b->parts[static_cast<size_t>(child)]
                   : nullptr;
    }
    return b->parts.empty() ? nullptr : b->parts[0];
}

}  // namespace sb
