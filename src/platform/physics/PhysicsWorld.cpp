#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <LinearMath/btAabbUtil2.h>
#include <btBulletDynamicsCommon.h>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Broadphase.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsRecords.h"
#include "platform/physics/RayReach.h"
#include "platform/physics/RigidBody.h"

namespace sb {

namespace {

// Broadphase groups. Kinematic bodies and static colliders never meet each other (neither
// can move the other), static triggers sense only bodies and riding triggers, and debris
// meets what a dynamic body meets, other debris included; it has a group of its own only so
// that it can join the broadphase cheaply (see Broadphase).
enum Group : int {
    kDynamicGroup = 1,
    kStaticGroup = 2,
    kKinematicGroup = 4,
    kStaticTriggerGroup = 8,
    kRiderGroup = 16,   // triggers moving with a body
    kDebrisGroup = 32,  // dynamic bodies marked as debris
};
constexpr int kBodyGroups = kDynamicGroup | kDebrisGroup;
constexpr int kDynamicMask = -1;
constexpr int kDebrisMask = kDynamicMask;
constexpr int kStaticMask = kBodyGroups | kRiderGroup;
constexpr int kKinematicMask = kBodyGroups | kStaticTriggerGroup | kRiderGroup;
constexpr int kStaticTriggerMask = kBodyGroups | kKinematicGroup | kRiderGroup;
constexpr int kRiderMask =
    kBodyGroups | kStaticGroup | kKinematicGroup | kStaticTriggerGroup | kRiderGroup;

// Rays longer than this are cut (an infinite ray has no end point to give Bullet).
constexpr float kMaxRayDistance = 1e5f;

template <class T>
void swapRemove(std::vector<T*>& list, size_t index, size_t T::*slot) {
    if (index >= list.size()) return;
    if (index != list.size() - 1) {
        list[index] = list.back();
        list[index]->*slot = index;
    }
    list.pop_back();
}

template <class T>
void swapRemoveOwned(std::vector<std::unique_ptr<T>>& list, size_t index) {
    if (index >= list.size()) return;
    if (index != list.size() - 1) {
        std::swap(list[index], list.back());
        list[index]->index = index;
    }
    list.pop_back();
}

bool samePose(const btTransform& a, const btTransform& b) {
    constexpr float kEps = 1e-5f;
    return (a.getOrigin() - b.getOrigin()).length2() < kEps * kEps &&
           std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1.0f) < kEps;
}

bool sameScale(const Vec3& a, const Vec3& b) {
    return glm::all(glm::lessThan(glm::abs(a - b), Vec3(1e-5f)));
}

}  // namespace

// Bullet's world with one change that leaves every answer as it was. Each step Bullet works
// out every kinematic body's velocity from the pose it had when the last step began and the
// pose it has now, and the physics sets both at every teleport: a body that did not move (nor
// joined, nor had its velocity written) since its last step would get exactly the velocity it
// has, so only the others are worked out (in a city, the cars that drive, not those that wait,
// and without a walk over all the scenery to find them).
class PhysicsWorld::DynamicsWorld : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void toSave(BodyRecord& b) {
        if (b.kinematicToSave) return;
        b.kinematicToSave = true;
        toSave_.push_back(&b);
    }
    void forget(BodyRecord& b) {
        if (b.kinematicToSave) std::erase(toSave_, &b);
        b.kinematicToSave = false;
    }

  protected:
    void saveKinematicState(btScalar step) override {
        if (step != savedStep_) {
            // Velocities are per second: a step of another length changes every one of them.
            savedStep_ = step;
            btDiscreteDynamicsWorld::saveKinematicState(step);
        } else {
            for (BodyRecord* b : toSave_) {
                btRigidBody& rb = *b->rb;
                if (b->inWorld && rb.isKinematicObject() &&
                    rb.getActivationState() != ISLAND_SLEEPING)
                    rb.saveKinematicState(step);
            }
        }
        for (BodyRecord* b : toSave_)
            b->kinematicToSave = false;
        toSave_.clear();
    }

  private:
    std::vector<BodyRecord*> toSave_;
    btScalar savedStep_ = -1;
};

uint32_t layerBit(int layer) {
    return 1u << ((layer >= 0 && layer < 32) ? layer : 0);
}

PhysicsWorld& PhysicsWorld::of(World& world) {
    if (PhysicsWorld* p = world.system<PhysicsWorld>()) return *p;
    return world.addSystem<PhysicsWorld>();
}

PhysicsWorld::PhysicsWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<Broadphase>(kDebrisGroup, kStaticGroup | kStaticTriggerGroup)),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                             config_.get())),
      emptyShape_(std::make_unique<btEmptyShape>()) {
    world_->setGravity(bt::vec(gravity_));
    // Sleeping and static objects keep their bounds; whatever moves them updates them.
    world_->setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
    // Out of the Bullet world before anything is freed, whatever order the records go in.
    for (auto& c : colliders_) {
        if (c->own) world_->removeCollisionObject(c->own.get());
        if (c->component) c->component->record_ = nullptr, c->component->physics_ = nullptr;
    }
    for (auto& b : bodies_) {
        if (b->inWorld) world_->removeRigidBody(b->rb.get());
        if (b->component) b->component->record_ = nullptr, b->component->physics_ = nullptr;
    }
    for (auto& w : watches_) {
        if (w->transform) w->transform->setWatch(nullptr);
    }
}

float PhysicsWorld::dampingFromDrag(float drag, float step) {
    if (!std::isfinite(drag) || drag <= 0 || !(step > 0)) return 0;
    // Per step the velocity keeps 1 / (1 + drag * step); Bullet wants the fraction lost per
    // second.
    float perStep = 1.0f / (1.0f + drag * step);
    return std::clamp(1.0f - std::pow(perStep, 1.0f / step), 0.0f, 1.0f);
}

void PhysicsWorld::setGravity(const Vec3& gravity) {
    if (!math::isFinite(gravity)) {
        log("physics: ignored a gravity that is not finite");
        return;
    }
    gravity_ = gravity;
    world_->setGravity(bt::vec(gravity));
    for (auto& b : bodies_) {
        if (b->rb && b->dynamic && b->component && b->component->useGravity()) {
            b->rb->setGravity(bt::vec(gravity));
            b->rb->activate(true);
        }
    }
}

int PhysicsWorld::bodyCount() const {
    return static_cast<int>(
        std::count_if(bodies_.begin(), bodies_.end(), [](const auto& b) { return b->inWorld; }));
}

int PhysicsWorld::colliderCount() const {
    return static_cast<int>(std::count_if(colliders_.begin(), colliders_.end(), [](const auto& c) {
        return c->own || (c->body && c->body->inWorld);
    }));
}

// ---------------------------------------------------------------------------------------------
// Components coming and going

void PhysicsWorld::colliderEnabled(Collider& c) {
    if (torn() || c.record_) return;
    if (c.id_ == 0) c.id_ = nextColliderId_++;
    auto rec = std::make_unique<ColliderRecord>();
    rec->tracker = &contacts_;
    rec->component = &c;
    rec->transform = &c.transform();
    rec->id = c.id_;
    rec->trigger = c.isTrigger();
    rec->index = colliders_.size();
    c.record_ = rec.get();
    colliders_.push_back(std::move(rec));
    if (!nameCounts_.empty()) countNamesOf(*c.record_);
    watch(*c.record_);
    queue(*c.record_);
}

void PhysicsWorld::colliderDisabled(Collider& c) {
    ColliderRecord* r = c.record_;
    if (torn() || !r) return;
    detach(*r);
    destroyRecord(*r);
    c.record_ = nullptr;
}

void PhysicsWorld::colliderChanged(Collider& c) {
    ColliderRecord* r = c.record_;
    if (torn() || !r) return;
    if (r->trigger != c.isTrigger()) {
        // A solid becoming a sensor (or back) starts its pairs afresh.
        contacts_.forget(r);
        r->trigger = c.isTrigger();
    }
    queue(*r);
}

void PhysicsWorld::colliderDestroyed(Collider& c) {
    if (c.record_) {
        // Still registered: only the World's own teardown frees components without disabling
        // them first. From here on nothing may touch a component; the records are freed with
        // this system.
        tornDown_ = true;
        c.record_->component = nullptr;
        c.record_ = nullptr;
        return;
    }
    if (torn()) return;
    auto before = ignored_.size();
    std::erase_if(ignored_, [&](const IgnoredPair& p) { return p.a == &c || p.b == &c; });
    if (ignored_.size() != before) ignoresDirty_ = true;
}

void PhysicsWorld::bodyEnabled(RigidBody& body) {
    if (torn() || body.record_) return;
    auto rec = std::make_unique<BodyRecord>();
    rec->tracker = &contacts_;
    rec->component = &body;
    rec->transform = &body.transform();
    rec->index = bodies_.size();
    BodyRecord& b = *rec;
    body.record_ = rec.get();
    bodies_.push_back(std::move(rec));
    watch(b);
    queue(b);
    // Colliders already simulated on this object and below may be this body's parts now (a
    // walk without lists: a blast adds a hundred bodies in one frame).
    auto below = [this](auto& self, const SceneObject& o) -> void {
        if (!o.activeInTree()) return;
        for (const auto& comp : o.allComponents()) {
            if (comp->isDestroyed()) continue;
            if (auto* c = componentAs<Collider>(*comp); c && c->record_) queue(*c->record_);
        }
        for (const SceneObject* child : o.transform().children())
            self(self, *child);
    };
    below(below, body.object());
}

void PhysicsWorld::bodyDisabled(RigidBody& body) {
    BodyRecord* b = body.record_;
    if (torn() || !b) return;
    removeFromWorld(*b);
    // Its colliders find another place: static, or part of a body further up.
    for (ColliderRecord* p : b->parts) {
        p->body = nullptr;
        p->child = -1;
        queue(*p);
    }
    for (ColliderRecord* p : b->riders) {
        dropStandalone(*p);
        p->body = nullptr;
        queue(*p);
    }
    b->parts.clear();
    b->riders.clear();
    destroyRecord(*b);
    body.record_ = nullptr;
}

void PhysicsWorld::bodyChanged(RigidBody& body) {
    if (torn() || !body.record_) return;
    queue(*body.record_);
}

void PhysicsWorld::bodyDestroyed(RigidBody& body) {
    if (body.record_) {
        tornDown_ = true;  // see colliderDestroyed
        body.record_->component = nullptr;
        body.record_ = nullptr;
    }
}

void PhysicsWorld::kinematicVelocityWritten(BodyRecord& b) {
    if (b.inWorld && !b.dynamic) world_->toSave(b);
}

void PhysicsWorld::bodyVelocityChange(BodyRecord& b, const Vec3& dv) {
    b.pendingVelocityChange += dv;
    if (!b.forced) {
        b.forced = true;
        forced_.push_back(&b);
    }
}

// ---------------------------------------------------------------------------------------------
// Structure

void PhysicsWorld::queue(ColliderRecord& c) {
    unplacedStale_ = true;
    if (c.placed) onlyNewQueued_ = false;
    if (c.queued) return;
    c.queued = true;
    queuedColliders_.push_back(&c);
}

void PhysicsWorld::queue(BodyRecord& b) {
    // A body waiting for a new shape stays out of the Bullet world until it has one.
    removeFromWorld(b);
    if (b.rb) onlyNewQueued_ = false;
    if (b.queued) return;
    b.queued = true;
    queuedBodies_.push_back(&b);
}

void PhysicsWorld::flush() {
    if (torn()) return;
    while (!queuedColliders_.empty() || !queuedBodies_.empty()) {
        // Placing a collider may queue its body; building a body queues nothing.
        for (size_t i = 0; i < queuedColliders_.size(); ++i) {
            ColliderRecord* c = queuedColliders_[i];
            c->queued = false;
            place(*c);
        }
        queuedColliders_.clear();
        for (size_t i = 0; i < queuedBodies_.size(); ++i)
            build(*queuedBodies_[i]);
        queuedBodies_.clear();
    }
    onlyNewQueued_ = true;
    unplacedStale_ = true;
    unplaced_.clear();
    if (ignoresDirty_) refreshIgnores();
}

BodyRecord* PhysicsWorld::owningBody(const ColliderRecord& c) const {
    // The nearest simulated RigidBody on the collider's object or above it.
    for (const Transform* t = c.transform; t; t = t->parent()) {
        for (const auto& comp : t->object().allComponents()) {
            if (auto* rb = componentAs<RigidBody>(*comp); rb && rb->record_) return rb->record_;
        }
    }
    return nullptr;
}

void PhysicsWorld::detach(ColliderRecord& c) {
    if (c.own) dropStandalone(c);
    if (BodyRecord* b = c.body) {
        if (c.trigger) {
            std::erase(b->riders, &c);
        } else if (std::find(b->parts.begin(), b->parts.end(), &c) != b->parts.end()) {
            std::erase(b->parts, &c);
            queue(*b);
        } else {
            std::erase(b->riders, &c);  // it was a rider before it became solid
        }
        c.body = nullptr;
        c.child = -1;
    }
}

void PhysicsWorld::place(ColliderRecord& c) {
    if (!c.component) return;
    c.placed = true;
    detach(c);
    c.center = c.component->center();
    refreshShape(c, c.transform->lossyScale());
    BodyRecord* b = owningBody(c);
    c.body = b;
    if (c.trigger) {
        if (b) b->riders.push_back(&c);
        makeStandalone(c);
    } else if (b) {
        b->parts.push_back(&c);
        queue(*b);
    } else {
        makeStandalone(c);
    }
    c.transform->clearChanged();
    if (!ignored_.empty()) ignoresDirty_ = true;
}

void PhysicsWorld::refreshShape(ColliderRecord& c, const Vec3& scale) {
    ShapeKey key = c.component->shapeKey(scale);
    c.builtScale = scale;
    if (c.shape && !(key < c.key) && !(c.key < key)) return;
    btCollisionShape* shape = shapes_.acquire(key);
    if (c.shape) shapes_.release(c.key);
    c.key = key;
    c.shape = shape;
}

btCollisionObject* PhysicsWorld::carrier(const ColliderRecord& c) {
    if (c.own) return c.own.get();
    if (c.body && !c.trigger) return c.body->rb.get();
    return nullptr;
}

btTransform PhysicsWorld::colliderPose(const ColliderRecord& c) const {
    const Transform& t = *c.transform;
    Vec3 p = c.center == Vec3(0) ? t.position() : t.transformPoint(c.center);
    return bt::pose(p, t.rotation());
}

btTransform PhysicsWorld::relativePose(const BodyRecord& b, const ColliderRecord& part) const {
    Quat inv = glm::inverse(b.transform->rotation());
    btTransform world = colliderPose(part);
    Vec3 rel = inv * (bt::vec(world.getOrigin()) - b.transform->position());
    return bt::pose(rel, inv * bt::quat(world.getRotation()));
}

bool PhysicsWorld::partStamp(const BodyRecord& b, const ColliderRecord& part, uint32_t& stamp) {
    uint32_t sum = 0;
    const Transform* t = part.transform;
    for (; t && t != b.transform; t = t->parent())
        sum += t->ownMoveCount();
    if (!t) return false;
    sum += t->scaleMoveCount();
    for (t = t->parent(); t; t = t->parent())
        sum += t->ownMoveCount();
    stamp = sum;
    return true;
}

void PhysicsWorld::stampOffset(const BodyRecord& b, ColliderRecord& part) {
    part.offsetStamped = partStamp(b, part, part.offsetStamp);
}

void PhysicsWorld::wakeForAStep(btCollisionObject& o) {
    // Static objects sleep so that sleeping bodies on them cost nothing; one that appeared or
    // moved is awake for a step, so its pairs are looked at once.
    if (o.getActivationState() == ISLAND_SLEEPING) {
        o.forceActivationState(ACTIVE_TAG);
        wokenStatics_.push_back(&o);
    }
}

void PhysicsWorld::makeStandalone(ColliderRecord& c) {
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(c.shape);
    obj->setUserPointer(&c);
    obj->setUserIndex(kColliderRecord);
    int group = kStaticGroup, mask = kStaticMask;
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.trigger) {
        flags =
            btCollisionObject::CF_NO_CONTACT_RESPONSE |
            (c.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
        group = c.body ? kRiderGroup : kStaticTriggerGroup;
        mask = c.body ? kRiderMask : kStaticTriggerMask;
    }
    obj->setCollisionFlags(flags);
    obj->setWorldTransform(colliderPose(c));
    world_->addCollisionObject(obj.get(), group, mask);
    if (c.body) {
        obj->forceActivationState(DISABLE_DEACTIVATION);
        ignoresDirty_ = true;  // a rider ignores its own body
    } else {
        obj->forceActivationState(ISLAND_SLEEPING);
        wakeForAStep(*obj);
    }
    c.own = std::move(obj);
    ++standaloneChanges_;
    c.standaloneIndex = standalone_.size();
    standalone_.push_back(&c);
    if (c.body) {
        c.riderIndex = riders_.size();
        riders_.push_back(&c);
    }
}

void PhysicsWorld::dropStandalone(ColliderRecord& c) {
    if (!c.own) return;
    btCollisionObject* o = c.own.get();
    unapplyIgnores(o);
    world_->removeCollisionObject(o);
    std::erase(wokenStatics_, o);
    c.own.reset();
    ++standaloneChanges_;
    swapRemove(standalone_, c.standaloneIndex, &ColliderRecord::standaloneIndex);
    c.standaloneIndex = SIZE_MAX;
    if (c.riderIndex != SIZE_MAX) {
        swapRemove(riders_, c.riderIndex, &ColliderRecord::riderIndex);
        c.riderIndex = SIZE_MAX;
    }
}

void PhysicsWorld::removeFromWorld(BodyRecord& b) {
    if (!b.inWorld) return;
    world_->removeRigidBody(b.rb.get());
    b.inWorld = false;
    world_->forget(b);
    if (b.dynamicIndex != SIZE_MAX) {
        swapRemove(dynamic_, b.dynamicIndex, &BodyRecord::dynamicIndex);
        b.dynamicIndex = SIZE_MAX;
    }
}

void PhysicsWorld::build(BodyRecord& b) {
    b.queued = false;
    if (!b.component) return;
    RigidBody& body = *b.component;
    Transform& t = *b.transform;

    // The shape: nothing, the one plain collider, or a compound of every part.
    btCollisionShape* shape = emptyShape_.get();
    std::unique_ptr<btCompoundShape> compound;
    b.offsetParts = false;
    if (b.parts.size() == 1 && b.parts[0]->transform == &t && b.parts[0]->center == Vec3(0)) {
        shape = b.parts[0]->shape;
        b.parts[0]->child = -1;
        b.parts[0]->offset.setIdentity();
    } else if (!b.parts.empty()) {
        compound =
            std::make_unique<btCompoundShape>(b.parts.size() > 8, static_cast<int>(b.parts.size()));
        for (size_t i = 0; i < b.parts.size(); ++i) {
            ColliderRecord& part = *b.parts[i];
            part.offset = relativePose(b, part);
            stampOffset(b, part);
            part.child = static_cast<int>(i);
            compound->addChildShape(part.offset, part.shape);
            if (part.transform != &t) b.offsetParts = true;
        }
        shape = compound.get();
    }

    const bool kinematic = body.isKinematic();
    const float mass = body.mass();
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        if (b.parts.empty()) {
            inertia = btVector3(1, 1, 1) * (mass * 0.1f);
        } else {
            shape->calculateLocalInertia(mass, inertia);
        }
    }
    if (!b.rb) {
        btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0 : mass, nullptr, shape,
                                                      inertia);
        b.rb = std::make_unique<btRigidBody>(info);
        b.rb->setUserPointer(&b);
        b.rb->setUserIndex(kBodyRecord);
        b.rb->setSleepingThresholds(kSleepLinearSpeed, kSleepAngularSpeed);
        b.rb->setLinearVelocity(bt::vec(body.velocity_));
        b.rb->setAngularVelocity(bt::vec(body.angularVelocity_));
    } else {
        b.rb->setCollisionShape(shape);
    }
    b.compound = std::move(compound);  // the old one (if any) is no longer referenced
    btRigidBody& rb = *b.rb;
    rb.setMassProps(kinematic ? 0 : mass, inertia);
    rb.updateInertiaTensor();
    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    rb.setDamping(dampingFromDrag(body.drag()), dampingFromDrag(body.angularDrag()));
    rb.setAngularFactor(body.freezeRotation() ? 0.0f : 1.0f);
    rb.setFlags(body.useGravity() ? 0 : BT_DISABLE_WORLD_GRAVITY);

    btTransform pose = bt::pose(t.position(), t.rotation());
    rb.setWorldTransform(pose);
    rb.setInterpolationWorldTransform(pose);
    if (kinematic) {
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    }
    rb.setInterpolationLinearVelocity(rb.getLinearVelocity());
    rb.setInterpolationAngularVelocity(rb.getAngularVelocity());

    // Fast small bodies sweep their motion so they do not pass through thin walls.
    if (!b.parts.empty() && !kinematic) {
        btVector3 lo, hi;
        shape->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 half = (hi - lo) * 0.5f;
        float smallest = std::min({half.x(), half.y(), half.z()});
        rb.setCcdMotionThreshold(body.isDebris() ? debrisCcdMotionThreshold(smallest)
                                                 : ccdMotionThreshold(smallest));
        rb.setCcdSweptSphereRadius(ccdSweptSphereRadius(smallest));
    } else {
        rb.setCcdMotionThreshold(0);
    }

    int group = kKinematicGroup, mask = kKinematicMask;
    if (!kinematic) {
        group = body.isDebris() ? kDebrisGroup : kDynamicGroup;
        mask = body.isDebris() ? kDebrisMask : kDynamicMask;
    }
    if (b.parts.empty()) mask = 0;
    world_->addRigidBody(&rb, group, mask);
    rb.setGravity(body.useGravity() && !kinematic ? bt::vec(gravity_) : btVector3(0, 0, 0));
    rb.forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    rb.setDeactivationTime(0);
    b.inWorld = true;
    b.dynamic = !kinematic;
    if (kinematic) {
        world_->toSave(b);
    } else {
        b.dynamicIndex = dynamic_.size();
        dynamic_.push_back(&b);
    }

    t.clearChanged();
    for (ColliderRecord* p : b.parts)
        p->transform->clearChanged();
    if (!ignored_.empty() || !b.riders.empty()) ignoresDirty_ = true;
}

void PhysicsWorld::destroyRecord(ColliderRecord& c) {
    for (size_t i = 0; c.names != 0 && i < nameCounts_.size(); ++i) {
        if (c.names & (1u << i)) --nameCounts_[i].count;
    }
    if (c.queued) {
        std::erase(queuedColliders_, &c);
        unplacedStale_ = true;
        unplaced_.clear();
    }
    contacts_.forget(&c);
    unwatch(c);
    if (c.shape) shapes_.release(c.key);
    if (!ignored_.empty()) ignoresDirty_ = true;
    swapRemoveOwned(colliders_, c.index);
}

void PhysicsWorld::destroyRecord(BodyRecord& b) {
    if (b.queued) std::erase(queuedBodies_, &b);
    if (b.forced) std::erase(forced_, &b);
    removeFromWorld(b);
    unwatch(b);
    if (b.rb) unapplyIgnores(b.rb.get());
    swapRemoveOwned(bodies_, b.index);
}

// ---------------------------------------------------------------------------------------------
// Ignored pairs

void PhysicsWorld::ignoreContacts(Collider& a, Collider& b, bool ignore) {
    if (torn() || &a == &b) return;
    auto it = std::find_if(ignored_.begin(), ignored_.end(), [&](const IgnoredPair& p) {
        return (p.a == &a && p.b == &b) || (p.a == &b && p.b == &a);
    });
    if (ignore && it == ignored_.end()) {
        ignored_.push_back({&a, &b});
        ignoresDirty_ = true;
    } else if (!ignore && it != ignored_.end()) {
        ignored_.erase(it);
        ignoresDirty_ = true;
    }
}

bool PhysicsWorld::contactsIgnored(const Collider& a, const Collider& b) const {
    return std::any_of(ignored_.begin(), ignored_.end(), [&](const IgnoredPair& p) {
        return (p.a == &a && p.b == &b) || (p.a == &b && p.b == &a);
    });
}

void PhysicsWorld::refreshIgnores() {
    ignoresDirty_ = false;
    using ObjectPair = std::pair<btCollisionObject*, btCollisionObject*>;
    std::vector<ObjectPair> wanted;
    auto want = [&](btCollisionObject* x, btCollisionObject* y) {
        if (x && y && x != y) wanted.emplace_back(std::min(x, y), std::max(x, y));
    };
    for (const IgnoredPair& p : ignored_) {
        if (p.a->record_ && p.b->record_) want(carrier(*p.a->record_), carrier(*p.b->record_));
    }
    // A trigger riding on a body senses neither that body nor the body's other triggers.
    for (ColliderRecord* c : standalone_) {
        if (!c->body) continue;
        want(c->own.get(), c->body->rb.get());
        for (ColliderRecord* other : c->body->riders)
            want(c->own.get(), other->own.get());
    }
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());

    for (const ObjectPair& p : appliedIgnores_) {
        if (!std::binary_search(wanted.begin(), wanted.end(), p)) {
            p.first->setIgnoreCollisionCheck(p.second, false);
            p.second->setIgnoreCollisionCheck(p.first, false);
        }
    }
    btOverlappingPairCache* pairs = broadphase_->getOverlappingPairCache();
    for (const ObjectPair& p : wanted) {
        if (std::binary_search(appliedIgnores_.begin(), appliedIgnores_.end(), p)) continue;
        p.first->setIgnoreCollisionCheck(p.second, true);
        p.second->setIgnoreCollisionCheck(p.first, true);
        // A pair already touching would keep its old contact points: drop it.
        btBroadphaseProxy* h0 = p.first->getBroadphaseHandle();
        btBroadphaseProxy* h1 = p.second->getBroadphaseHandle();
        if (h0 && h1) pairs->removeOverlappingPair(h0, h1, dispatcher_.get());
    }
    appliedIgnores_ = std::move(wanted);
}

void PhysicsWorld::unapplyIgnores(const btCollisionObject* gone) {
    bool any = false;
    for (const auto& p : appliedIgnores_) {
        if (p.first == gone || p.second == gone) {
            btCollisionObject* other = p.first == gone ? p.second : p.first;
            other->setIgnoreCollisionCheck(gone, false);
            any = true;
        }
    }
    if (!any) return;
    std::erase_if(appliedIgnores_,
                  [&](const auto& p) { return p.first == gone || p.second == gone; });
    ignoresDirty_ = true;
}

// ---------------------------------------------------------------------------------------------
// Watched transforms

WatchedTransform& PhysicsWorld::watchOf(Transform& t) {
    // The physics is the one watcher of the transforms it simulates.
    if (TransformWatch* w = t.watch()) return static_cast<WatchedTransform&>(*w);
    auto w = std::make_unique<WatchedTransform>();
    w->changes = &changes_;
    w->index = watches_.size();
    WatchedTransform& ref = *w;
    watches_.push_back(std::move(w));
    t.setWatch(&ref);
    return ref;
}

void PhysicsWorld::watch(ColliderRecord& c) {
    WatchedTransform& w = watchOf(*c.transform);
    w.colliders.push_back(&c);
    c.watch = &w;
}

void PhysicsWorld::watch(BodyRecord& b) {
    WatchedTransform& w = watchOf(*b.transform);
    w.bodies.push_back(&b);
    b.watch = &w;
}

void PhysicsWorld::unwatch(ColliderRecord& c) {
    if (!c.watch) return;
    std::erase(c.watch->colliders, &c);
    releaseWatch(*c.watch);
    c.watch = nullptr;
}

void PhysicsWorld::unwatch(BodyRecord& b) {
    if (!b.watch) return;
    std::erase(b.watch->bodies, &b);
    releaseWatch(*b.watch);
    b.watch = nullptr;
}

void PhysicsWorld::releaseWatch(WatchedTransform& w) {
    if (!w.colliders.empty() || !w.bodies.empty()) return;
    if (w.transform) w.transform->setWatch(nullptr);
    w.transform = nullptr;
    // One still listed is freed when the list is next read.
    if (!w.listed) freeWatch(w);
}

void PhysicsWorld::freeWatch(WatchedTransform& w) {
    swapRemoveOwned(watches_, w.index);
}

// ---------------------------------------------------------------------------------------------
// Stepping

void PhysicsWorld::teleport(BodyRecord& b) {
    Transform& t = *b.transform;
    btTransform pose = bt::pose(t.position(), t.rotation());
    b.rb->setWorldTransform(pose);
    b.rb->setInterpolationWorldTransform(pose);
    if (b.dynamic) {
        b.rb->activate(true);
    } else {
        world_->toSave(b);
    }
    // Teleports are taken over just before the step, and the step brings the box of every
    // active body up to date itself: a moved car's box is worked out once per step, not twice.
    if (!b.rb->isActive()) world_->updateSingleAabb(b.rb.get());
    // The scale is read only for parts on the body's own object (a car's hull three levels
    // below it needs none).
    bool scaleRead = false;
    Vec3 scale{0};
    for (ColliderRecord* p : b.parts) {
        if (p->transform != &t) continue;
        if (!scaleRead) {
            scale = t.lossyScale();
            scaleRead = true;
        }
        if (!sameScale(p->builtScale, scale)) {
            queue(*p);
            rescaled_ = true;
        }
    }
}

void PhysicsWorld::teleport(ColliderRecord& c) {
    if (!sameScale(c.builtScale, c.transform->lossyScale())) {
        queue(c);
        rescaled_ = true;
        return;
    }
    c.own->setWorldTransform(colliderPose(c));
    world_->updateSingleAabb(c.own.get());
    wakeForAStep(*c.own);
}

void PhysicsWorld::syncFromTransforms() {
    // Only what changed since the last step is visited: the transforms listed themselves. The
    // bodies and own objects found are brought up to date in the order of their lists, as a
    // walk over every one of them would.
    changesRead_.swap(changes_);
    bodiesToSync_.clear();
    standaloneToSync_.clear();
    for (TransformWatch* tw : changesRead_) {
        auto& w = static_cast<WatchedTransform&>(*tw);
        if (!w.transform || !w.transform->hasChanged()) continue;
        auto toSync = [this](BodyRecord* b) {
            if (!b->inWorld || b->syncing) return;
            b->syncing = true;
            bodiesToSync_.push_back(b);
        };
        for (BodyRecord* b : w.bodies)
            toSync(b);
        for (ColliderRecord* c : w.colliders) {
            if (c->own) {
                // Every collider on the transform moved, not only the first one looked at.
                c->moved = true;
                if (!c->body) standaloneToSync_.push_back(c);
            } else if (c->body && c->body->offsetParts) {
                toSync(c->body);
            }
        }
    }
    std::sort(bodiesToSync_.begin(), bodiesToSync_.end(),
              [](const BodyRecord* a, const BodyRecord* b) { return a->index < b->index; });

    for (BodyRecord* bp : bodiesToSync_) {
        BodyRecord& b = *bp;
        b.syncing = false;
        Transform& t = *b.transform;
        const bool bodyMoved = t.hasChanged();
        if (bodyMoved) {
            teleport(b);
            t.clearChanged();
        }
        if (b.offsetParts) {
            for (ColliderRecord* p : b.parts) {
                Transform& pt = *p->transform;
                if (&pt == &t || !pt.hasChanged()) continue;
                // A part that only went along with its body keeps its offset and scale: worked
                // out again from the moved world poses they would differ by rounding alone.
                uint32_t stamp = 0;
                const bool stamped = partStamp(b, *p, stamp);
                if (stamped && p->offsetStamped && stamp == p->offsetStamp) {
                    // While its body keeps moving the part stays marked (and listed, to be
                    // looked at again next step): clearing the mark would have the body's
                    // next move walk every level down to it again (a car's body, chassis and
                    // hull each frame) only to mark it once more. Its own moves still show in
                    // the stamp. Once the body stands still the mark is cleared.
                    if (!bodyMoved) pt.clearChanged();
                    continue;
                }
                pt.clearChanged();
                if (!sameScale(p->builtScale, pt.lossyScale())) {
                    queue(*p);
                    rescaled_ = true;
                    continue;
                }
                p->offsetStamp = stamp;
                p->offsetStamped = stamped;
                btTransform rel = relativePose(b, *p);
                if (samePose(rel, p->offset)) continue;
                p->offset = rel;
                b.compound->updateChildTransform(p->child, rel, true);
                b.rb->activate(true);
                world_->updateSingleAabb(b.rb.get());
            }
        }
    }
    for (BodyRecord* bp : dynamic_) {
        BodyRecord& b = *bp;
        btRigidBody& rb = *b.rb;
        b.activeBefore = rb.isActive();
        b.preStepVelocity = b.activeBefore ? bt::vec(rb.getLinearVelocity()) : Vec3(0);
    }

    // Riders follow their body every step.
    standaloneToSync_.insert(standaloneToSync_.end(), riders_.begin(), riders_.end());
    std::sort(standaloneToSync_.begin(), standaloneToSync_.end(),
              [](const ColliderRecord* a, const ColliderRecord* b) {
                  return a->standaloneIndex < b->standaloneIndex;
              });
    for (ColliderRecord* cp : standaloneToSync_) {
        ColliderRecord& c = *cp;
        if (c.body) {
            if (c.moved && !sameScale(c.builtScale, c.transform->lossyScale())) {
                queue(c);
                rescaled_ = true;
            } else {
                c.own->setWorldTransform(colliderPose(c));
            }
        } else {
            teleport(c);
        }
        c.transform->clearChanged();
        c.moved = false;
    }
    if (rescaled_) {
        rescaled_ = false;
        flush();
    }

    // What is still marked changed (bodies waiting to be built) is looked at again next step.
    for (TransformWatch* tw : changesRead_) {
        auto& w = static_cast<WatchedTransform&>(*tw);
        if (w.transform && w.transform->hasChanged()) {
            changes_.push_back(tw);
            continue;
        }
        w.listed = false;
        if (w.colliders.empty() && w.bodies.empty()) freeWatch(w);
    }
    changesRead_.clear();
}

void PhysicsWorld::writeBack() {
    for (auto& up : bodies_) {
        BodyRecord& b = *up;
        if (!b.inWorld || !b.dynamic) continue;
        const btRigidBody& rb = *b.rb;
        if (!rb.isActive() && !b.activeBefore) continue;
        const btTransform& x = rb.getWorldTransform();
        b.transform->setWorldPoseFromSimulation(bt::vec(x.getOrigin()), bt::quat(x.getRotation()));
        if (b.offsetParts) {
            // Moving the body moved its parts' objects; that is no change made by code.
            for (ColliderRecord* p : b.parts)
                p->transform->clearChanged();
        }
    }
}

void PhysicsWorld::onSimulate(World&, float step) {
    if (torn()) return;
    step_ = step;
    flush();
    syncFromTransforms();
    for (BodyRecord* b : forced_) {
        if (b->inWorld && b->dynamic) {
            btRigidBody& rb = *b->rb;
            rb.setLinearVelocity(rb.getLinearVelocity() + bt::vec(b->pendingVelocityChange));
            rb.activate(true);
        }
        b->pendingVelocityChange = Vec3(0);
        b->forced = false;
    }
    forced_.clear();

    // One step of exactly `step` seconds: no substeps, no interpolation.
    world_->stepSimulation(step, 0);
    ++steps_;

    writeBack();
    contacts_.update();
    for (btCollisionObject* o : wokenStatics_)
        o->forceActivationState(ISLAND_SLEEPING);
    wokenStatics_.clear();
    dispatchEvents();
}

// ---------------------------------------------------------------------------------------------
// Events

namespace {

// Calls `fn` on every live, enabled component of the object, guarding each call as the World
// does: one component's fault does not stop the others.
template <class Fn>
void sendTo(SceneObject& o, Fn&& fn) {
    if (o.isDestroyed() || !o.activeInTree()) return;
    const auto& comps = o.allComponents();
    for (size_t i = 0; i < comps.size(); ++i) {  // a callback may add components
        Component* c = comps[i].get();
        if (!c->isActiveAndEnabled()) continue;
        try {
            fn(*c);
        } catch (const std::exception& e) {
            logf("error in {}: {}", c->describe(), e.what());
        }
    }
}

// The collider's object, then the body's object when the collider sits below it.
template <class Fn>
void sendToSide(Collider* self, RigidBody* body, Fn&& fn) {
    if (self->isDestroyed()) return;
    SceneObject& own = self->object();
    sendTo(own, fn);
    if (body && !body->isDestroyed() && &body->object() != &own) sendTo(body->object(), fn);
}

}  // namespace

void PhysicsWorld::dispatchEvents() {
    const auto& events = contacts_.events();
    for (size_t i = 0; i < events.size(); ++i) {
        const ContactTracker::Event& e = events[i];
        if (torn()) return;
        if (e.trigger) {
            if (e.began) {
                sendToSide(e.a, e.bodyA, [&](Component& c) { c.onTriggerEnter(*e.b); });
                sendToSide(e.b, e.bodyB, [&](Component& c) { c.onTriggerEnter(*e.a); });
            } else {
                sendToSide(e.a, e.bodyA, [&](Component& c) { c.onTriggerExit(*e.b); });
                sendToSide(e.b, e.bodyB, [&](Component& c) { c.onTriggerExit(*e.a); });
            }
            continue;
        }
        if (!e.began) continue;
        Contact onA{&e.b->object(), e.b, e.a, e.point, e.normalOnA, e.velocityOfBOnA};
        sendToSide(e.a, e.bodyA, [&](Component& c) { c.onContact(onA); });
        Contact onB{&e.a->object(), e.a, e.b, e.point, -e.normalOnA, -e.velocityOfBOnA};
        sendToSide(e.b, e.bodyB, [&](Component& c) { c.onContact(onB); });
    }
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

struct QueryFilter {
    uint32_t mask;
    bool hitTriggers;

    bool object(const btBroadphaseProxy* proxy) const {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kBodyRecord) {
            // A body none of whose parts the query takes (a car, to a camera that looks out
            // for buildings) is passed over whole, not met part by part to no effect.
            for (const ColliderRecord* p :
                 static_cast<const BodyRecord*>(o->getUserPointer())->parts)
                if (accepts(p)) return true;
            return false;
        }
        if (o->getUserIndex() != kColliderRecord) return false;
        return accepts(static_cast<const ColliderRecord*>(o->getUserPointer()));
    }
    bool accepts(const ColliderRecord* c) const {
        if (!c || !c->component) return false;
        if (c->trigger && !hitTriggers) return false;
        return (mask & layerBit(c->component->layer())) != 0;
    }
};

struct RayCallback : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    ColliderRecord* hit = nullptr;
    btVector3 normal;
    btVector3 from, to;

    // Boxes, and bodies made of boxes (a car), are met here where the ray enters them, and
    // Bullet is not asked: its test on a box is an iteration that costs most of a ray, stops
    // short of the surface by up to a millimetre and now and then reports a hit on a face's
    // plane beyond the face. Any other collider the ray passes clear of is not tested further.
    // (Bullet asks this of a const callback; what is met is recorded all the same.)
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!filter.object(proxy)) return false;
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const btCollisionShape& shape = *o->getCollisionShape();
        if (const_cast<RayCallback*>(this)->meetBoxes(*o, shape)) return false;
        return segmentMayHit(shape, o->getWorldTransform(), from, to);
    }

    // True when the collider is a box or a compound of boxes, with whatever the ray meets of
    // it recorded.
    bool meetBoxes(const btCollisionObject& o, const btCollisionShape& shape) {
        if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
            meetBox(o, static_cast<const btBoxShape&>(shape), o.getWorldTransform(), -1);
            return true;
        }
        if (shape.getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return false;
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        const int n = compound.getNumChildShapes();
        for (int i = 0; i < n; ++i) {
            if (compound.getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
        }
        for (int i = 0; i < n; ++i) {
            meetBox(o, *static_cast<const btBoxShape*>(compound.getChildShape(i)),
                    o.getWorldTransform() * compound.getChildTransform(i), i);
        }
        return true;
    }

    void meetBox(const btCollisionObject& o, const btBoxShape& box, const btTransform& pose,
                 int child) {
        ColliderRecord* c = colliderAt(&o, child);
        if (!filter.accepts(c)) return;
        float fraction;
        btVector3 n;
        if (!segmentEntersBox(box.getHalfExtentsWithMargin(), pose, from, to, fraction, n)) return;
        if (fraction >= m_closestHitFraction) return;
        m_closestHitFraction = fraction;
        m_collisionObject = &o;
        hit = c;
        normal = n;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* c = colliderAt(r.m_collisionObject, child);
        if (!filter.accepts(c) || r.m_hitFraction >= m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hit = c;
        normal = normalInWorld
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    ColliderRecord* hit = nullptr;
    btVector3 normal;
    btVector3 point;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.object(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* c = colliderAt(r.m_hitCollisionObject, child);
        if (!filter.accepts(c) || r.m_hitFraction >= m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        hit = c;
        point = r.m_hitPointLocal;
        normal = normalInWorld
                     ? r.m_hitNormalLocal
                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

// Whether a sphere touches or lies inside one collider's shape at `pose`. Every shape the
// physics builds is a box, a sphere or a capsule, so the test is exact and needs no
// collision algorithm: a blast among a hundred fresh blocks costs a few multiplications each.
bool sphereTouches(const ColliderRecord& c, const btTransform& pose, const btVector3& centre,
                   float radius) {
    constexpr float kTouch = 1e-4f;  // touching counts
    const btVector3 p = pose.invXform(centre);
    const Vec3 d = c.key.dims;
    float gap2 = 0;  // squared distance from the centre to the shape's core
    float reach = radius + kTouch;
    switch (c.key.kind) {
        case ShapeKind::Box: {
            btVector3 out(std::max(std::abs(p.x()) - d.x, 0.0f),
                          std::max(std::abs(p.y()) - d.y, 0.0f),
                          std::max(std::abs(p.z()) - d.z, 0.0f));
            gap2 = out.length2();
            break;
        }
        case ShapeKind::Sphere:
            gap2 = p.length2();
            reach += d.x;
            break;
        case ShapeKind::Capsule: {
            btVector3 q = p;
            const int axis = c.key.axis <= 2 ? c.key.axis : 1;
            const float half = d.y * 0.5f;
            q[axis] = std::max(std::abs(q[axis]) - half, 0.0f);
            gap2 = q.length2();
            reach += d.x;
            break;
        }
    }
    return gap2 <= reach * reach;
}

struct OverlapCallback : btBroadphaseAabbCallback {
    QueryFilter filter;
    btVector3 centre;
    float radius = 0;
    std::vector<ColliderRecord*>* found = nullptr;

    void test(ColliderRecord* c, const btTransform& pose) {
        if (filter.accepts(c) && sphereTouches(*c, pose, centre, radius)) found->push_back(c);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (!filter.object(proxy)) return true;
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const btTransform& pose = o->getWorldTransform();
        if (o->getUserIndex() == kColliderRecord) {
            test(static_cast<ColliderRecord*>(o->getUserPointer()), pose);
            return true;
        }
        auto* b = static_cast<BodyRecord*>(o->getUserPointer());
        if (!b->compound) {
            test(b->parts[0], pose);
            return true;
        }
        for (size_t i = 0; i < b->parts.size(); ++i)
            test(b->parts[i], pose * b->compound->getChildTransform(static_cast<int>(i)));
        return true;
    }
};

}  // namespace

bool PhysicsWorld::prepareQuery() {
    // Only what joined since the last step: a full sync per query would make many queries per
    // step (wheel probes) cost a walk over every body each. New colliders need not even join:
    // one by one they answer a query exactly as Bullet would, and building their bodies now
    // would only be done again by the step's batch anyway.
    if (!onlyNewQueued_ || rescaled_) {
        flush();
        return false;
    }
    if (queuedColliders_.empty()) return false;
    bool moved = false;
    if (unplacedStale_) {
        unplacedStale_ = false;
        unplaced_.clear();
        for (ColliderRecord* c : queuedColliders_) {
            unplaced_.push_back({});
            unplaced_.back().record = c;
            unplaced_.back().transform = c->transform;
            readyForQuery(unplaced_.back());
        }
        moved = true;
    } else {
        for (UnplacedCollider& u : unplaced_) {
            if (u.transform->moveCount() == u.moves) continue;
            readyForQuery(u);
            moved = true;
        }
    }
    if (moved) {
        btVector3 lo = unplaced_[0].min, hi = unplaced_[0].max;
        for (const UnplacedCollider& u : unplaced_) {
            lo.setMin(u.min);
            hi.setMax(u.max);
        }
        unplacedMin_ = bt::vec(lo);
        unplacedMax_ = bt::vec(hi);
    }
    return true;
}

void PhysicsWorld::readyForQuery(UnplacedCollider& u) {
    // Its shape now is the one placing it takes (the shared shape stays with the record).
    ColliderRecord& c = *u.record;
    c.center = c.component->center();
    refreshShape(c, c.transform->lossyScale());
    u.moves = u.transform->moveCount();
    u.pose = colliderPose(c);
    c.shape->getAabb(u.pose, u.min, u.max);
}

btCollisionObject& PhysicsWorld::probe(const UnplacedCollider& u) {
    if (!probe_) probe_ = std::make_unique<btCollisionObject>();
    probe_->setCollisionShape(u.record->shape);
    probe_->setWorldTransform(u.pose);
    probe_->setUserPointer(u.record);
    probe_->setUserIndex(kColliderRecord);
    return *probe_;
}

RigidBody* PhysicsWorld::bodyOf(const ColliderRecord& c) const {
    if (!c.placed) {
        const BodyRecord* b = owningBody(c);
        return b ? b->component : nullptr;
    }
    return c.body ? c.body->component : nullptr;
}

bool PhysicsWorld::prepareForQueries() {
    return !torn() && prepareQuery();
}

int PhysicsWorld::collidersOnObjectsNamed(std::string_view name) {
    if (namesCountedAt_ != SceneObject::renameCount()) countNames();
    for (const NameCount& n : nameCounts_) {
        if (n.name == name) return n.count;
    }
    if (nameCounts_.size() < kMaxNameCounts) {
        nameCounts_.push_back({std::string(name), 0});
        countNames();
        return nameCounts_.back().count;
    }
    // More names than a record has bits for: counted on every ask.
    int count = 0;
    for (const auto& c : colliders_) {
        if (c->component && c->component->object().name() == name) ++count;
    }
    return count;
}

void PhysicsWorld::countNames() {
    namesCountedAt_ = SceneObject::renameCount();
    for (NameCount& n : nameCounts_)
        n.count = 0;
    for (const auto& c : colliders_) {
        c->names = 0;
        countNamesOf(*c);
    }
}

void PhysicsWorld::countNamesOf(ColliderRecord& c) {
    if (!c.component) return;
    const std::string& name = c.component->object().name();
    for (size_t i = 0; i < nameCounts_.size(); ++i) {
        if (nameCounts_[i].name != name) continue;
        ++nameCounts_[i].count;
        c.names |= 1u << i;
    }
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction,
                                                float maxDistance, uint32_t layerMask,
                                                bool hitTriggers) {
    return castRay(origin, direction, maxDistance, layerMask, hitTriggers, true);
}

std::optional<RaycastHit> PhysicsWorld::raycastPlaced(const Vec3& origin, const Vec3& direction,
                                                      float maxDistance, uint32_t layerMask,
                                                      bool hitTriggers) {
    return castRay(origin, direction, maxDistance, layerMask, hitTriggers, false);
}

std::optional<RaycastHit> PhysicsWorld::castRay(const Vec3& origin, const Vec3& direction,
                                                float maxDistance, uint32_t layerMask,
                                                bool hitTriggers, bool prepare) {
    if (torn() || !math::isFinite(origin) || !math::isFinite(direction)) return std::nullopt;
    float len = glm::length(direction);
    if (!(len > 1e-12f) || !(maxDistance > 0) || layerMask == 0) return std::nullopt;
    maxDistance = std::min(maxDistance, kMaxRayDistance);
    const bool unplaced = prepare && prepareQuery();
    Vec3 dir = direction / len;
    btVector3 from = bt::vec(origin), to = bt::vec(origin + dir * maxDistance);
    RayCallback cb;
    cb.filter = {layerMask, hitTriggers};
    cb.from = from;
    cb.to = to;
    world_->rayTest(from, to, cb);
    if (unplaced) {
        const btTransform fromPose(btQuaternion::getIdentity(), from);
        const btTransform toPose(btQuaternion::getIdentity(), to);
        btScalar reach = 1;
        btVector3 normal;
        if (btRayAabb(from, to, bt::vec(unplacedMin_), bt::vec(unplacedMax_), reach, normal)) {
            for (const UnplacedCollider& u : unplaced_) {
                reach = cb.m_closestHitFraction;
                if (!cb.filter.accepts(u.record) ||
                    !btRayAabb(from, to, u.min, u.max, reach, normal))
                    continue;
                // Met as it will be once placed.
                btCollisionObject& o = probe(u);
                if (cb.meetBoxes(o, *u.record->shape) ||
                    !segmentMayHit(*u.record->shape, u.pose, from, to))
                    continue;
                btCollisionWorld::rayTestSingle(fromPose, toPose, &o, u.record->shape, u.pose, cb);
            }
        }
    }
    if (!cb.hit) return std::nullopt;
    RaycastHit hit;
    hit.collider = cb.hit->component;
    hit.object = &hit.collider->object();
    hit.rigidBody = bodyOf(*cb.hit);
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.point = origin + dir * hit.distance;
    hit.normal = math::normalizeOrZero(bt::vec(cb.normal));
    return hit;
}

bool PhysicsWorld::rayMayMeetBody(const Vec3& origin, const Vec3& direction, float maxDistance) {
    // The ray raycast() casts, from the same numbers.
    if (torn() || !math::isFinite(origin) || !math::isFinite(direction)) return true;
    const float len = glm::length(direction);
    if (!(len > 1e-12f) || !(maxDistance > 0)) return true;
    maxDistance = std::min(maxDistance, kMaxRayDistance);
    const bool unplaced = prepareQuery();
    const Vec3 dir = direction / len;
    const btVector3 from = bt::vec(origin), to = bt::vec(origin + dir * maxDistance);
    // All the ray can meet lies in its box, grown by a margin well beyond rounding.
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    const float slack = 1e-2f + 1e-4f * (std::abs(origin.x) + std::abs(origin.y) +
                                         std::abs(origin.z) + maxDistance);
    lo -= btVector3(slack, slack, slack);
    hi += btVector3(slack, slack, slack);
    if (unplaced && TestAabbAgainstAabb2(lo, hi, bt::vec(unplacedMin_), bt::vec(unplacedMax_)))
        return true;

    near_.clear();
    if (!static_cast<Broadphase&>(*broadphase_).trackedOverlapping(lo, hi, near_)) return true;
    for (const btCollisionObject* object : near_) {
        const btCollisionObject& o = *object;
        if (!math::isFinite(bt::vec(o.getWorldTransform().getOrigin()))) return true;
        // What the ray's own look at the collider makes of it: boxes, alone or in a compound,
        // are met only where the ray enters them; other shapes when it passes close.
        const btCollisionShape& shape = *o.getCollisionShape();
        float fraction;
        btVector3 normal;
        if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
            if (segmentEntersBox(static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(),
                                 o.getWorldTransform(), from, to, fraction, normal))
                return true;
            continue;
        }
        if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            const auto& compound = static_cast<const btCompoundShape&>(shape);
            const int n = compound.getNumChildShapes();
            bool boxes = true;
            for (int i = 0; i < n && boxes; ++i)
                boxes = compound.getChildShape(i)->getShapeType() == BOX_SHAPE_PROXYTYPE;
            if (boxes) {
                for (int i = 0; i < n; ++i) {
                    const auto& child = *static_cast<const btBoxShape*>(compound.getChildShape(i));
                    if (segmentEntersBox(child.getHalfExtentsWithMargin(),
                                         o.getWorldTransform() * compound.getChildTransform(i),
                                         from, to, fraction, normal))
                        return true;
                }
                continue;
            }
        }
        if (segmentMayHit(shape, o.getWorldTransform(), from, to)) return true;
    }
    return false;
}

RigidBody* PhysicsWorld::bodyAbove(const SceneObject& object) const {
    // As owningBody() finds a collider's body.
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        for (const auto& comp : t->object().allComponents()) {
            if (auto* rb = componentAs<RigidBody>(*comp); rb && rb->record_) return rb;
        }
    }
    return nullptr;
}

void PhysicsWorld::forEachStaticCollider(const std::function<void(Collider&)>& fn) const {
    for (const ColliderRecord* c : standalone_) {
        if (!c->body) fn(*c->component);
    }
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(const Vec3& origin, float radius,
                                                   const Vec3& direction, float maxDistance,
                                                   uint32_t layerMask, bool hitTriggers) {
    if (torn() || !math::isFinite(origin) || !math::isFinite(direction) || !std::isfinite(radius) ||
        radius < 0)
        return std::nullopt;
    float len = glm::length(direction);
    if (!(len > 1e-12f) || !(maxDistance > 0) || layerMask == 0) return std::nullopt;
    maxDistance = std::min(maxDistance, kMaxRayDistance);
    const bool unplaced = prepareQuery();
    Vec3 dir = direction / len;
    btSphereShape sphere(std::max(radius, 1e-4f));
    btTransform from, to;
    from.setIdentity();
    to.setIdentity();
    from.setOrigin(bt::vec(origin));
    to.setOrigin(bt::vec(origin + dir * maxDistance));
    SweepCallback cb;
    cb.filter = {layerMask, hitTriggers};
    world_->convexSweepTest(&sphere, from, to, cb);
    if (unplaced) {
        const btVector3 r(sphere.getRadius(), sphere.getRadius(), sphere.getRadius());
        btVector3 sweptMin = from.getOrigin(), sweptMax = from.getOrigin();
        sweptMin.setMin(to.getOrigin());
        sweptMax.setMax(to.getOrigin());
        sweptMin -= r;
        sweptMax += r;
        if (TestAabbAgainstAabb2(sweptMin, sweptMax, bt::vec(unplacedMin_),
                                 bt::vec(unplacedMax_))) {
            for (const UnplacedCollider& u : unplaced_) {
                if (!cb.filter.accepts(u.record) ||
                    !TestAabbAgainstAabb2(sweptMin, sweptMax, u.min, u.max))
                    continue;
                // No penetration allowed, as convexSweepTest above.
                btCollisionWorld::objectQuerySingle(&sphere, from, to, &probe(u), u.record->shape,
                                                    u.pose, cb, 0);
            }
        }
    }
    if (!cb.hit) return std::nullopt;
    RaycastHit hit;
    hit.collider = cb.hit->component;
    hit.object = &hit.collider->object();
    hit.rigidBody = bodyOf(*cb.hit);
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.point = bt::vec(cb.point);
    hit.normal = math::normalizeOrZero(bt::vec(cb.normal));
    return hit;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& centre, float radius,
                                                   uint32_t layerMask, bool hitTriggers) {
    std::vector<Collider*> out;
    overlapSphere(centre, radius, out, layerMask, hitTriggers);
    return out;
}

void PhysicsWorld::overlapSphere(const Vec3& centre, float radius, std::vector<Collider*>& out,
                                 uint32_t layerMask, bool hitTriggers) {
    out.clear();
    if (torn() || !math::isFinite(centre) || !std::isfinite(radius) || radius < 0 || layerMask == 0)
        return;
    const bool unplaced = prepareQuery();
    std::vector<ColliderRecord*> found;
    OverlapCallback cb;
    cb.filter = {layerMask, hitTriggers};
    cb.centre = bt::vec(centre);
    cb.radius = std::max(radius, 1e-4f);
    cb.found = &found;
    const btVector3 reach(cb.radius, cb.radius, cb.radius);
    broadphase_->aabbTest(cb.centre - reach, cb.centre + reach, cb);
    if (unplaced && TestAabbAgainstAabb2(cb.centre - reach, cb.centre + reach,
                                         bt::vec(unplacedMin_), bt::vec(unplacedMax_))) {
        for (const UnplacedCollider& u : unplaced_) {
            if (TestAabbAgainstAabb2(cb.centre - reach, cb.centre + reach, u.min, u.max))
                cb.test(u.record, u.pose);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const ColliderRecord* a, const ColliderRecord* b) { return a->id < b->id; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    out.reserve(found.size());
    for (ColliderRecord* c : found) {
        // Destroyed this frame, gone at its end: nothing may act on it any more.
        if (c->component->isDestroyed() || c->component->object().isDestroyed()) continue;
        out.push_back(c->component);
    }
}

}  // namespace sb
