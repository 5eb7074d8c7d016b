#pragma once

#include "platform/math/Math.h"

namespace sb {

class Collider;
class SceneObject;

// What a behaviour learns when its collider starts touching another one.
struct Contact {
    SceneObject* other = nullptr;  // the other collider's object
    Collider* otherCollider = nullptr;
    Collider* thisCollider = nullptr;
    Vec3 point{0};
    Vec3 normal{0};  // pointing from the other collider towards this one
    Vec3 relativeVelocity{0};
};

}  // namespace sb
