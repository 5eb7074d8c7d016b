#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/physics/ShapeCache.h"

namespace sb {

class PhysicsWorld;
class RigidBody;
struct ColliderRecord;

// The solid (or, as a trigger, the sensing) shape of an object. Sizes are in the object's
// own units, so the object's scale applies. On an object that has a RigidBody, or below
// one, the collider is one part of that body; otherwise it is static scenery. Its layer is
// the object's layer. Colliders take part in the physics while their object is active.
class Collider : public Component {
  public:
    ~Collider() override;

    // A trigger senses other colliders (onTriggerEnter/onTriggerExit) and stops nothing.
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);
    // The shape's centre in the object's own space.
    Vec3 center() const { return center_; }
    void setCenter(Vec3 center);

    // The body this collider is a part of (the nearest RigidBody on the object or above).
    RigidBody* attachedRigidbody() const;
    int layer() const;
    // Which world the shape lives in; null before the collider was first active.
    PhysicsWorld* physics() const { return physics_; }

    // The world-space size of the shape for an object of this lossy scale. Sizes of zero,
    // negative or not finite are clamped to a small positive size (logged once).
    virtual ShapeKey shapeKey(const Vec3& lossyScale) const = 0;

    void onEnable() override;
    void onDisable() override;

  protected:
    // Subclasses call this when a size changes, so the shape is rebuilt.
    void shapeChanged();
    // Clamps one size to the smallest usable one, logging the first time it had to.
    float usable(float size) const;

  private:
    friend class PhysicsWorld;

    PhysicsWorld* physics_ = nullptr;
    ColliderRecord* record_ = nullptr;
    uint32_t id_ = 0;  // order of first registration with its world; 0: never registered
    Vec3 center_{0};
    bool isTrigger_ = false;
    mutable bool warnedSize_ = false;
};

}  // namespace sb
