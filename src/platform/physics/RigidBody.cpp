/*
 * Keeps a rigid body's settings and velocities in the component and passes them on to the
 * simulation. Enabling fetches the world's PhysicsWorld and reports the body to it; before that,
 * setters only store their values. Afterwards a setter either adjusts the live Bullet body through
 * `record_`, or calls `bodyChanged` for mass, kinematic and debris changes. Velocity getters read
 * Bullet while its body exists and the stored copy otherwise. Poses go through the transform
 * instead, and forces are turned into velocity changes before they reach PhysicsWorld.
 */
#include "platform/physics/RigidBody.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/PhysicsRecords.h"
#include "platform/physics/PhysicsWorld.h"

namespace sb {

namespace {
// The isfinite test turns away NaN and infinity, so a limitless drag or radius is refused too;
// zero is accepted.
bool finiteNonNegative(float v) {
    return std::isfinite(v) && v >= 0;
}
}  // namespace

RigidBody::~RigidBody() {
    // `physics_` stays set after onDisable, so a disabled body is reported here too; it is null
    // only if the body was never enabled.
    if (physics_) physics_->bodyDestroyed(*this);
}

void RigidBody::onEnable() {
    physics_ = &PhysicsWorld::of(world());
    physics_->bodyEnabled(*this);
}

void RigidBody::onDisable() {
    if (physics_) physics_->bodyDisabled(*this);
    // Back in the simulation it starts at rest, where its transform is then.
    velocity_ = Vec3(0);
    angularVelocity_ = Vec3(0);
}

// `warned_` holds one bit per kind of warning, so each kind is logged once per body. Velocities,
// positions and rotations share kBadVelocity: after a warning about one of them, the others are
// ignored silently.
void RigidBody::warnOnce(Warning w, const char* what) {
    if (warned_ & w) return;
    warned_ |= w;
    logf("{}: {}", describe(), what);
}

void RigidBody::setMass(float mass) {
    if (!std::isfinite(mass) || mass <= 0) {
        warnOnce(kBadMass, "a mass that is zero, negative or not finite is clamped to 0.001 kg");
        mass = kMinMass;
    }
    // A positive mass below the minimum is raised without a warning. Clamping comes before the
    // comparison, so setting the same too-small mass again does not trigger another bodyChanged.
    mass = std::max(mass, kMinMass);
    if (mass == mass_) return;
    mass_ = mass;
    if (physics_) physics_->bodyChanged(*this);
}

void RigidBody::setUseGravity(bool on) {
    if (on == useGravity_) return;
    useGravity_ = on;
    if (!record_ || !record_->rb || !record_->dynamic) return;
    btRigidBody& rb = *record_->rb;
    // The flag keeps Bullet from giving the body the world's gravity again, for example when that
    // gravity changes; the body's own gravity must still be set here to take effect now.
    rb.setFlags(on ? 0 : BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(on ? bt::vec(physics_->gravity()) : btVector3(0, 0, 0));
    // A sleeping body is not moved by Bullet, so without this it would hang where it rests after
    // gravity is turned on.
    rb.activate(true);
}

void RigidBody::setKinematic(bool on) {
    if (on == isKinematic_) return;
    isKinematic_ = on;
    if (physics_) physics_->bodyChanged(*this);
}

void RigidBody::setDrag(float drag) {
    if (!finiteNonNegative(drag)) return;
    drag_ = drag;
    // Bullet sets linear and angular damping in one call, so the unchanged one is passed again.
    if (record_ && record_->rb)
        record_->rb->setDamping(PhysicsWorld::dampingFromDrag(drag_),
                                PhysicsWorld::dampingFromDrag(angularDrag_));
}

void RigidBody::setAngularDrag(float drag) {
    if (!finiteNonNegative(drag)) return;
    angularDrag_ = drag;
    if (record_ && record_->rb)
        record_->rb->setDamping(PhysicsWorld::dampingFromDrag(drag_),
                                PhysicsWorld::dampingFromDrag(angularDrag_));
}

void RigidBody::setFreezeRotation(bool on) {
    if (on == freezeRotation_) return;
    freezeRotation_ = on;
    if (!record_ || !record_->rb) return;
    // A zero factor keeps contacts and torques from adding spin but leaves the spin the body
    // already has, which is why that is cleared below.
    record_->rb->setAngularFactor(on ? 0.0f : 1.0f);
    if (on) {
        record_->rb->setAngularVelocity(btVector3(0, 0, 0));
        physics_->kinematicVelocityWritten(*record_);
    }
}

void RigidBody::setDebris(bool on) {
    if (on == isDebris_) return;
    isDebris_ = on;
    if (physics_) physics_->bodyChanged(*this);  // into the other broadphase group
}

Vec3 RigidBody::velocity() const {
    if (record_ && record_->rb) return bt::vec(record_->rb->getLinearVelocity());
    return velocity_;
}

void RigidBody::setVelocity(Vec3 velocity) {
    if (!math::isFinite(velocity)) {
        warnOnce(kBadVelocity, "ignored a velocity that is not finite");
        return;
    }
    velocity_ = velocity;
    // A kinematic body's written velocity is only stored: Bullet's value, which velocity() returns
    // while the body exists, stays as it was.
    if (record_ && record_->rb && !isKinematic_) {
        record_->rb->setLinearVelocity(bt::vec(velocity));
        record_->rb->activate(true);
    }
}

Vec3 RigidBody::angularVelocity() const {
    if (record_ && record_->rb) return bt::vec(record_->rb->getAngularVelocity());
    return angularVelocity_;
}

void RigidBody::setAngularVelocity(Vec3 velocity) {
    if (!math::isFinite(velocity)) {
        warnOnce(kBadVelocity, "ignored a velocity that is not finite");
        return;
    }
    if (freezeRotation_) velocity = Vec3(0);
    angularVelocity_ = velocity;
    if (record_ && record_->rb && !isKinematic_) {
        record_->rb->setAngularVelocity(bt::vec(velocity));
        record_->rb->activate(true);
    }
}

Vec3 RigidBody::position() const {
    return transform().position();
}

void RigidBody::setPosition(const Vec3& position) {
    if (!math::isFinite(position)) {
        warnOnce(kBadVelocity, "ignored a position that is not finite");
        return;
    }
    transform().setPosition(position);
    wakeUp();
}

Quat RigidBody::rotation() const {
    return transform().rotation();
}

void RigidBody::setRotation(const Quat& rotation) {
    float len = glm::length(rotation);
    if (!std::isfinite(len) || len < 1e-6f) {
        warnOnce(kBadVelocity, "ignored a rotation that is not finite");
        return;
    }
    // Scaled to unit length, so (0, 0, 0, 2) becomes (0, 0, 0, 1). The check above rules out a
    // division by nearly zero.
    transform().setRotation(rotation / len);
    wakeUp();
}

void RigidBody::addForce(const Vec3& force, ForceMode mode) {
    if (!math::isFinite(force)) {
        warnOnce(kBadForce, "ignored a force that is not finite");
        return;
    }
    if (!record_ || isKinematic_) return;
    const float step = world().time().fixedDeltaTime;
    Vec3 dv(0);
    // With a mass of 2, a step of 0.02 and a force of 10, the change in speed is 0.1 for Force, 5
    // for Impulse, 10 for VelocityChange and 0.2 for Acceleration.
    switch (mode) {
        case ForceMode::Force:
            dv = force * (step / mass_);
            break;
        case ForceMode::Impulse:
            dv = force / mass_;
            break;
        case ForceMode::VelocityChange:
            dv = force;
            break;
        case ForceMode::Acceleration:
            dv = force * step;
            break;
    }
    // A finite force can still overflow here: an impulse of 1e37 on 0.001 kg gives 1e40, beyond a
    // float's range.
    if (!math::isFinite(dv)) {
        warnOnce(kHugeForce, "ignored a force too large to apply");
        return;
    }
    physics_->bodyVelocityChange(*record_, dv);
}

void RigidBody::addExplosionForce(float force, const Vec3& position, float radius,
                                  float upwardsModifier, ForceMode mode) {
    if (!std::isfinite(force) || !math::isFinite(position) || !finiteNonNegative(radius) ||
        !std::isfinite(upwardsModifier)) {
        warnOnce(kBadExplosion, "ignored an explosion with a value that is not finite");
        return;
    }
    if (!record_ || isKinematic_) return;
    const Vec3 centre = transform().position();
    const float distance = glm::length(centre - position);
    if (radius > 0 && distance > radius) return;
    // Linear in the distance to the body's position, not to its surface: force 100 with radius 10
    // at distance 4 gives 60. A radius of 0 means full force at any distance.
    const float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
    // Seen from a point below the explosion, bodies beside it are pushed up as well as out.
    Vec3 dir = centre - (position - Vec3(0, upwardsModifier, 0));
    float len = glm::length(dir);
    // A body 4 to the side with a modifier of 3 is pushed along (0.8, 0.6, 0). One exactly at the
    // lowered point has no direction of its own and goes straight up.
    dir = len > 1e-6f ? dir / len : math::kUp;
    addForce(dir * (force * falloff), mode);
}

bool RigidBody::isSleeping() const {
    return record_ && record_->rb && record_->inWorld &&
           record_->rb->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::wakeUp() {
    if (record_ && record_->rb && record_->dynamic) record_->rb->activate(true);
}

// Values written by reflection pass through the same setters, with their checks and clamping: a
// mass written as 0 reads back as kMinMass.
SB_REFLECT(RigidBody, Component) {
    r.property("mass", &RigidBody::mass, &RigidBody::setMass).describe("Mass, in kilograms");
    r.property("useGravity", &RigidBody::useGravity, &RigidBody::setUseGravity)
        .describe("Gravity pulls the body");
    r.property("isKinematic", &RigidBody::isKinematic, &RigidBody::setKinematic)
        .describe("Moved by code only: forces and contacts do not move it");
    r.property("drag", &RigidBody::drag, &RigidBody::setDrag).describe("Linear drag per second");
    r.property("angularDrag", &RigidBody::angularDrag, &RigidBody::setAngularDrag)
        .describe("Angular drag per second");
    r.property("freezeRotation", &RigidBody::freezeRotation, &RigidBody::setFreezeRotation)
        .describe("Contacts and forces do not turn the body");
    r.property("isDebris", &RigidBody::isDebris, &RigidBody::setDebris)
        .describe(
            "One of many small pieces thrown about together (a building's blocks); cheaper to add");
    r.property("velocity", &RigidBody::velocity, &RigidBody::setVelocity)
        .describe("World-space velocity, in metres per second");
    r.property("angularVelocity", &RigidBody::angularVelocity, &RigidBody::setAngularVelocity)
        .describe("World-space angular velocity, in radians per second");
}

}  // namespace sb
