#pragma once

// Conversions between the game's math types and Bullet's. Internal to the physics module.

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "platform/math/Math.h"

namespace sb::bt {

inline btVector3 vec(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 vec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion quat(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat quat(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}
inline btTransform pose(const Vec3& p, const Quat& q) {
    return btTransform(quat(q), vec(p));
}

}  // namespace sb::bt
