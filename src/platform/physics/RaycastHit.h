#pragma once

#include "platform/math/Math.h"

namespace sb {

class Collider;
class RigidBody;
class SceneObject;

// The nearest collider a ray met.
struct RaycastHit {
    Collider* collider = nullptr;
    SceneObject* object = nullptr;   // the collider's object
    RigidBody* rigidBody = nullptr;  // the body the collider is part of, if any
    Vec3 point{0};
    Vec3 normal{0};  // of the surface that was hit, pointing back towards the ray
    float distance = 0;
};

}  // namespace sb
