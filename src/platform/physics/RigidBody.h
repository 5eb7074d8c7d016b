#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace sb {

class PhysicsWorld;
struct BodyRecord;

// How addForce turns its vector into a change of velocity.
enum class ForceMode {
    Force,           // newtons, acting over one physics step: dv = f * step / mass
    Impulse,         // newton-seconds: dv = f / mass
    VelocityChange,  // dv = f, whatever the mass
    Acceleration,    // m/s^2 over one physics step: dv = f * step
};

// Makes its object a simulated body: gravity, forces, contacts. The colliders on the object
// and below it (down to the next RigidBody) are its shape; without any it still falls but
// touches nothing. The simulation writes the pose back to the transform after each step;
// moving the transform by code moves the body there (a teleport, keeping its velocity).
// A kinematic body stays where code puts it: no gravity, no forces, but it pushes others.
class RigidBody : public Component {
  public:
    ~RigidBody() override;

    float mass() const { return mass_; }
    // Zero, negative or not finite: clamped to kMinMass (logged once).
    void setMass(float mass);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool on);
    // Linear and angular drag per second (velocity scaled by 1 / (1 + drag * step) per step).
    float drag() const { return drag_; }
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);
    // No rotation by contacts or forces (the transform may still be turned by code).
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool on);
    // Debris: one of many small pieces thrown about together, such as the blocks of a
    // building blown apart. Debris collides like any dynamic body (the pieces meet, pile up
    // and come to rest on each other); it only joins the simulation without searching for
    // what it overlaps until its first step, and sweeps only steps longer than its size.
    bool isDebris() const { return isDebris_; }
    void setDebris(bool on);

    // World-space velocity (m/s) and angular velocity (radians/s). Non-finite writes are
    // ignored (logged once).
    Vec3 velocity() const;
    void setVelocity(Vec3 velocity);
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 velocity);

    // The body's pose is its transform's world pose; setting it through the body wakes it.
    Vec3 position() const;
    void setPosition(const Vec3& position);
    Quat rotation() const;
    void setRotation(const Quat& rotation);

    // Forces are collected and applied at the next physics step. A force that is not finite
    // is ignored (logged once). Kinematic bodies and bodies on inactive objects take none.
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    // Pushes the body away from `position`: the full `force` at the centre, falling linearly
    // to nothing at `radius` (radius 0: full force everywhere), along the line from the
    // centre lowered by `upwardsModifier` to the body. Beyond the radius: nothing.
    void addExplosionForce(float force, const Vec3& position, float radius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    // A body at rest for a while sleeps until something touches, pushes or moves it.
    bool isSleeping() const;
    void wakeUp();

    static constexpr float kMinMass = 1e-3f;

    void onEnable() override;
    void onDisable() override;

  private:
    friend class PhysicsWorld;

    enum Warning : uint8_t {
        kBadMass = 1,
        kBadForce = 2,
        kHugeForce = 4,
        kBadVelocity = 8,
        kBadExplosion = 16,
    };
    void warnOnce(Warning w, const char* what);

    PhysicsWorld* physics_ = nullptr;
    BodyRecord* record_ = nullptr;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool freezeRotation_ = false;
    bool isDebris_ = false;
    uint8_t warned_ = 0;
    // Velocity of a body not in the simulation (yet), taken over when it joins.
    Vec3 velocity_{0};
    Vec3 angularVelocity_{0};
};

}  // namespace sb
