#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"
#include "platform/physics/ContactTracker.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/ShapeCache.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btRigidBody;
class btTransform;

namespace sb {

class Collider;
class RigidBody;
struct BodyRecord;
struct ColliderRecord;
struct UnplacedCollider;
struct TransformWatch;
struct WatchedTransform;

// Layer masks: bit n selects layer n (0-31).
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// The mask bit of a layer; layers outside 0-31 count as layer 0.
uint32_t layerBit(int layer);

// The rigid-body simulation of one World, on Bullet. It joins the World's frame as a system:
// once per physics step it takes over poses that code changed (teleports), steps Bullet by
// exactly one step, writes the moved bodies' poses back to their transforms, and then calls
// onContact / onTriggerEnter / onTriggerExit on the components of the objects involved.
//
// Contacts go to every component of both colliders' objects and, when a collider sits below
// its body's object, to the body's object too; once per start of touching of a pair of
// colliders. A Contact's relativeVelocity is the other body's velocity minus this one's,
// just before the step. Triggers get enter and exit once per pair, on both sides.
//
// Which pairs meet: a dynamic body meets everything; a kinematic body meets dynamic bodies
// and triggers; static colliders meet bodies; a trigger riding on a body senses everything,
// a static trigger senses bodies. A dynamic body marked as debris meets what any dynamic body
// meets, other debris included.
class PhysicsWorld : public WorldSystem {
  public:
    // The world's physics, added on first use.
    static PhysicsWorld& of(World& world);

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void onSimulate(World& world, float step) override;

    Vec3 gravity() const { return gravity_; }
    void setGravity(const Vec3& gravity);

    // Queries include colliders added since the last step, at their pose of now; other moves
    // made by code count from the next physics step on. New colliders join Bullet in one batch
    // at the next step: until then a query tests them one by one, so the hundred blocks of a
    // blast cost no Bullet work in the frame that makes them, however many queries follow. Triggers
    // count unless `hitTriggers` is false. A ray that starts inside a collider does not hit that
    // collider.
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      uint32_t layerMask = kAllLayers, bool hitTriggers = true);
    // The same ray against the colliders as Bullet holds them now, readying nothing first:
    // colliders waiting to be placed or to join are not seen, and nothing is placed as a
    // side effect. For reading again, without changing what the game does next, what a ray
    // cast earlier in the frame met while the world had nothing waiting.
    std::optional<RaycastHit> raycastPlaced(const Vec3& origin, const Vec3& direction,
                                            float maxDistance, uint32_t layerMask = kAllLayers,
                                            bool hitTriggers = true);
    // Readies the world for queries exactly as any query does first, for code that asks none
    // this time because it can tell the answer would not matter: what waits is then taken over
    // at the same point as when it asked. True while colliders made since the last step are
    // still waiting to join (queries test those apart, so a ray cast now may differ from one
    // cast later with raycastPlaced).
    bool prepareForQueries();
    // Enabled colliders on objects of this name (a ray with every layer and triggers could
    // meet any of them). The first ask for a name counts them; from then on the count follows
    // colliders as they come and go, and counts again after any object is renamed.
    int collidersOnObjectsNamed(std::string_view name);
    // The first collider a sphere of `radius` meets when moved from `origin` along `direction`
    // by at most `maxDistance`; `distance` is how far its centre got, `point` the contact.
    // Colliders the sphere already touches at `origin` are not met.
    std::optional<RaycastHit> sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                         float maxDistance, uint32_t layerMask = kAllLayers,
                                         bool hitTriggers = true);
    // Whether the ray raycast() casts for the same arguments may meet a collider on a rigid
    // body (kinematic or dynamic), or one that has not joined the simulation yet. False means
    // that whatever that ray meets is a collider without a body, or nothing. Much cheaper than
    // the ray: a few comparisons on each body's box and, for the boxes the ray's box meets, the
    // test the ray makes on their shapes; no look at the scenery. True whenever unsure.
    bool rayMayMeetBody(const Vec3& origin, const Vec3& direction,
                        float maxDistance = std::numeric_limits<float>::infinity());
    // Every collider in the simulation without a rigid body (the scenery), and a count that
    // goes up whenever a collider joins or leaves the simulation or gets or loses a body.
    // Colliders that have not joined yet are not among them (rayMayMeetBody counts those).
    void forEachStaticCollider(const std::function<void(Collider&)>& fn) const;
    uint64_t staticCollidersStamp() const { return standaloneChanges_; }
    // The nearest rigid body on the object or above it that the physics simulates, or null.
    // Colliders on such an object and below it are parts of a body (this one or one further
    // down), never scenery.
    RigidBody* bodyAbove(const SceneObject& object) const;

    // Colliders touching or inside the sphere, in the order they first joined the simulation.
    std::vector<Collider*> overlapSphere(const Vec3& centre, float radius,
                                         uint32_t layerMask = kAllLayers, bool hitTriggers = true);
    void overlapSphere(const Vec3& centre, float radius, std::vector<Collider*>& out,
                       uint32_t layerMask = kAllLayers, bool hitTriggers = true);
    // The two colliders pass through each other (and report nothing) until this is undone;
    // it lasts while both exist, also across deactivation. For a collider that is one part
    // of a compound body, the whole body ignores the other collider.
    void ignoreContacts(Collider& a, Collider& b, bool ignore = true);
    bool contactsIgnored(const Collider& a, const Collider& b) const;

    // Settings any code stepping Bullet the same way must share (the benchmark's baseline).
    static constexpr float kGravity = -9.81f;
    static constexpr float kSleepLinearSpeed = 0.12f;   // m/s
    static constexpr float kSleepAngularSpeed = 0.15f;  // rad/s
    // Bullet's per-second damping for a drag value (see RigidBody::setDrag).
    static float dampingFromDrag(float drag, float step = Time::kPhysicsStep);
    // The continuous-collision settings of a body whose smallest half extent is `halfExtent`.
    static float ccdMotionThreshold(float halfExtent) { return halfExtent; }
    // Debris sweeps only a step that moves it further than its own size, the only one that
    // can carry it through a wall unseen; slower pieces cost no sweeps.
    static float debrisCcdMotionThreshold(float halfExtent) { return halfExtent * 2.0f; }
    static float ccdSweptSphereRadius(float halfExtent) { return halfExtent * 0.5f; }

    // Diagnostics
    int sharedShapeCount() const { return shapes_.size(); }
    int bodyCount() const;      // rigid bodies in the simulation
    int colliderCount() const;  // colliders in the simulation
    int64_t stepCount() const { return steps_; }
    size_t touchingPairCount() const { return contacts_.pairCount(); }

  private:
    friend class Collider;
    friend class RigidBody;

    // From the components
    void colliderEnabled(Collider& c);
    void colliderDisabled(Collider& c);
    void colliderChanged(Collider& c);
    void colliderDestroyed(Collider& c);
    void bodyEnabled(RigidBody& b);
    void bodyDisabled(RigidBody& b);
    void bodyChanged(RigidBody& b);  // mass, kinematic or rotation freeze: rebuilt
    void bodyDestroyed(RigidBody& b);
    void bodyVelocityChange(BodyRecord& b, const Vec3& dv);
    // A kinematic body's velocity was written: worked out again at the next step.
    void kinematicVelocityWritten(BodyRecord& b);

    // Structure: where each collider belongs, and the Bullet objects for it.
    void flush();
    void queue(ColliderRecord& c);
    void queue(BodyRecord& b);
    void place(ColliderRecord& c);
    void detach(ColliderRecord& c);
    void build(BodyRecord& b);
    void removeFromWorld(BodyRecord& b);
    void destroyRecord(ColliderRecord& c);
    void destroyRecord(BodyRecord& b);
    BodyRecord* owningBody(const ColliderRecord& c) const;
    void makeStandalone(ColliderRecord& c);
    void dropStandalone(ColliderRecord& c);
    btTransform colliderPose(const ColliderRecord& c) const;
    btTransform relativePose(const BodyRecord& b, const ColliderRecord& part) const;
    // Sum of the counts of the changes that can move a part relative to its body or change its
    // scale: the own moves of every transform from the part up to the body, the body's own
    // scale changes and every move above the body. False when the body is not above the part.
    static bool partStamp(const BodyRecord& b, const ColliderRecord& part, uint32_t& stamp);
    // Records the part's offset as worked out now.
    static void stampOffset(const BodyRecord& b, ColliderRecord& part);
    void refreshShape(ColliderRecord& c, const Vec3& scale);
    static btCollisionObject* carrier(const ColliderRecord& c);
    void wakeForAStep(btCollisionObject& o);

    // Transforms tell the physics when they change (see TransformWatch), so that a step visits
    // only what moved, not every collider of a city.
    WatchedTransform& watchOf(Transform& t);
    void watch(ColliderRecord& c);
    void watch(BodyRecord& b);
    void unwatch(ColliderRecord& c);
    void unwatch(BodyRecord& b);
    void releaseWatch(WatchedTransform& w);
    void freeWatch(WatchedTransform& w);

    // Stepping
    void syncFromTransforms();
    void teleport(BodyRecord& b);
    void teleport(ColliderRecord& c);
    void writeBack();
    void dispatchEvents();

    // Ignored pairs, applied to the Bullet objects that carry the colliders.
    void refreshIgnores();
    void unapplyIgnores(const btCollisionObject* gone);

    // Brings Bullet up to date for a query, or, when all that waits is new colliders (and new
    // bodies made of them), readies those to be tested on their own: true then.
    bool prepareQuery();
    std::optional<RaycastHit> castRay(const Vec3& origin, const Vec3& direction, float maxDistance,
                                      uint32_t layerMask, bool hitTriggers, bool prepare);
    void readyForQuery(UnplacedCollider& u);
    btCollisionObject& probe(const UnplacedCollider& u);
    RigidBody* bodyOf(const ColliderRecord& c) const;
    bool torn() const { return tornDown_; }

    std::unique_ptr<btCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btConstraintSolver> solver_;
    class DynamicsWorld;
    std::unique_ptr<DynamicsWorld> world_;
    std::unique_ptr<btCollisionShape> emptyShape_;  // for bodies without solid colliders
    ShapeCache shapes_;
    ContactTracker contacts_;
    Vec3 gravity_{0, kGravity, 0};

    // All records; the dense lists below are what each step walks.
    std::vector<std::unique_ptr<BodyRecord>> bodies_;
    std::vector<std::unique_ptr<ColliderRecord>> colliders_;
    std::vector<ColliderRecord*> standalone_;  // colliders with their own Bullet object
    std::vector<ColliderRecord*> riders_;      // those of them that ride on a body
    std::vector<BodyRecord*> forced_;          // bodies with forces waiting for the step
    std::vector<BodyRecord*> dynamic_;         // dynamic bodies in the simulation
    std::vector<ColliderRecord*> queuedColliders_;
    std::vector<BodyRecord*> queuedBodies_;
    std::vector<btCollisionObject*> wokenStatics_;  // static objects moved: awake for a step
    std::vector<std::unique_ptr<WatchedTransform>> watches_;
    std::vector<TransformWatch*> changes_;  // watched transforms changed since they were read
    // A step's sync: the changes it reads, and the bodies and own objects to bring up to date.
    std::vector<TransformWatch*> changesRead_;
    std::vector<BodyRecord*> bodiesToSync_;
    std::vector<ColliderRecord*> standaloneToSync_;
    // Everything queued is new: colliders never placed, bodies never built.
    bool onlyNewQueued_ = true;
    // The queued colliders as queries see them (rebuilt when the queue changed), and their
    // bounds all together.
    std::vector<UnplacedCollider> unplaced_;
    bool unplacedStale_ = true;
    Vec3 unplacedMin_{0}, unplacedMax_{0};
    std::unique_ptr<btCollisionObject> probe_;  // stands for a new collider in a query
    uint64_t standaloneChanges_ = 0;
    std::vector<const btCollisionObject*> near_;  // rayMayMeetBody's bodies near the ray

    struct IgnoredPair {
        Collider* a;
        Collider* b;
    };
    std::vector<IgnoredPair> ignored_;
    std::vector<std::pair<btCollisionObject*, btCollisionObject*>> appliedIgnores_;
    bool ignoresDirty_ = false;

    // Counts of colliders by the name of their object (see collidersOnObjectsNamed). A
    // record's `names` has bit i set while it is counted in entry i.
    struct NameCount {
        std::string name;
        int count = 0;
    };
    static constexpr size_t kMaxNameCounts = 32;
    void countNames();
    void countNamesOf(ColliderRecord& c);
    std::vector<NameCount> nameCounts_;
    uint64_t namesCountedAt_ = 0;  // SceneObject::renameCount() when last counted

    uint32_t nextColliderId_ = 1;
    int64_t steps_ = 0;
    float step_ = Time::kPhysicsStep;
    bool tornDown_ = false;  // the World is destroying its objects without callbacks
    bool rescaled_ = false;  // a sync found a changed scale: shapes to rebuild
};

}  // namespace sb
