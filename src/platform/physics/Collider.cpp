/*
 * Holds the settings common to colliders and passes enabling, disabling, changes and destruction
 * on to the PhysicsWorld. onEnable has to come first, as it sets the world pointer; while that is
 * null the other notices do nothing.
 */
#include "platform/physics/Collider.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/physics/PhysicsRecords.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace sb {

namespace {
// The smallest size a shape gets, in metres.
constexpr float kMinSize = 1e-3f;
}  // namespace

Collider::~Collider() {
    if (physics_) physics_->colliderDestroyed(*this);
}

void Collider::onEnable() {
    physics_ = &PhysicsWorld::of(world());
    physics_->colliderEnabled(*this);
}

void Collider::onDisable() {
    if (physics_) physics_->colliderDisabled(*this);
}

void Collider::setTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    shapeChanged();
}

void Collider::setCenter(Vec3 center) {
    if (!math::isFinite(center)) {
        logf("{}: ignored a centre that is not finite", describe());
        return;
    }
    center_ = center;
    shapeChanged();
}

void Collider::shapeChanged() {
    // Without a record there is nothing to notify, and the new value just stays in its field.
    if (physics_ && record_) physics_->colliderChanged(*this);
}

RigidBody* Collider::attachedRigidbody() const {
    // A record that is no longer queued gives the answer directly, null when it has no body;
    // otherwise the object and its ancestors are searched.
    if (record_ && !record_->queued) return record_->body ? record_->body->component : nullptr;
    if (object().isDestroyed()) return nullptr;
    return object().componentAbove<RigidBody>();
}

int Collider::layer() const {
    return object().layer();
}

float Collider::usable(float size) const {
    // The sign is dropped first, so -2 gives 2, while 0, NaN and infinity end as 0.001.
    size = std::abs(size);
    if (std::isfinite(size) && size >= kMinSize) return size;
    // One flag covers every size of this collider: after the first warning, later clamps are
    // silent.
    if (!warnedSize_) {
        warnedSize_ = true;
        logf("{} has a size of {}: using {} m", describe(), size, kMinSize);
    }
    return kMinSize;
}

SB_REFLECT(Collider, Component) {
    r.property("isTrigger", &Collider::isTrigger, &Collider::setTrigger)
        .describe("A trigger senses other colliders and stops nothing");
    r.property("center", &Collider::center, &Collider::setCenter)
        .describe("The shape's centre in the object's own space");
}

}  // namespace sb
