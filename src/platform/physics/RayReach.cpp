#include "platform/physics/RayReach.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

namespace sb {

namespace {

float largest(const btVector3& v) {
    return std::max({std::abs(v.x()), std::abs(v.y()), std::abs(v.z())});
}

// Whether the segment from a to b meets the box |x| <= half about the origin. Comparisons that
// meet a NaN decide for a meeting.
bool segmentMeetsBox(const btVector3& a, const btVector3& b, const btVector3& half) {
    const btVector3 d = b - a;
    float enter = 0, leave = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-20f) {
            if (std::abs(a[i]) > half[i]) return false;  // parallel to the slab, outside it
            continue;
        }
        const float inverse = 1 / d[i];
        float t0 = (-half[i] - a[i]) * inverse;
        float t1 = (half[i] - a[i]) * inverse;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) enter = t0;
        if (t1 < leave) leave = t1;
        if (enter > leave) return false;
    }
    return true;
}

// Whether the segment from a to b comes within `radius` of the origin.
bool segmentNearPoint(const btVector3& a, const btVector3& b, float radius) {
    const btVector3 d = b - a;
    const float len2 = d.length2();
    float t = len2 > 0 ? -a.dot(d) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return !((a + d * t).length2() > radius * radius);
}

// The shape's extent in its own space, grown by `reach`: the box it could be hit within, or
// for a sphere its radius. False for a shape this does not know.
bool mayHit(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
            const btVector3& to, float reach) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const auto& box = static_cast<const btBoxShape&>(shape);
            const btVector3 half = box.getHalfExtentsWithMargin() + btVector3(reach, reach, reach);
            return segmentMeetsBox(pose.invXform(from), pose.invXform(to), half);
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const auto& sphere = static_cast<const btSphereShape&>(shape);
            const btVector3 c = pose.getOrigin();
            return segmentNearPoint(from - c, to - c, sphere.getRadius() + reach);
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            // Its box: the axis half the height plus the radius long, the radius wide.
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            const float r = capsule.getRadius() + reach;
            btVector3 half(r, r, r);
            half[capsule.getUpAxis()] += capsule.getHalfHeight();
            return segmentMeetsBox(pose.invXform(from), pose.invXform(to), half);
        }
        case COMPOUND_SHAPE_PROXYTYPE: {
            const auto& compound = static_cast<const btCompoundShape&>(shape);
            for (int i = 0; i < compound.getNumChildShapes(); ++i) {
                if (mayHit(*compound.getChildShape(i), pose * compound.getChildTransform(i), from,
                           to, reach))
                    return true;
            }
            return false;
        }
        default:
            return true;
    }
}

}  // namespace

bool segmentEntersBox(const btVector3& half, const btTransform& pose, const btVector3& from,
                      const btVector3& to, float& fraction, btVector3& normal) {
    const btVector3 a = pose.invXform(from);
    const btVector3 d = pose.invXform(to) - a;
    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    int face = -1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            if (!(std::abs(a[i]) <= half[i])) return false;  // beside the slab, or NaN
            continue;
        }
        // The slab's near side is the one the segment comes from.
        const float nearSide = d[i] > 0 ? -half[i] : half[i];
        const float t0 = (nearSide - a[i]) / d[i];
        const float t1 = (-nearSide - a[i]) / d[i];
        if (t0 > enter) {
            enter = t0;
            face = i;
        }
        leave = std::min(leave, t1);
    }
    // Starting inside (or on the surface) is no hit, and so is a box wholly behind or beyond.
    if (face < 0 || !(enter > 0) || !(enter <= leave) || !(enter <= 1)) return false;
    btVector3 n(0, 0, 0);
    n[face] = d[face] > 0 ? -1 : 1;
    fraction = enter;
    normal = pose.getBasis() * n;
    return true;
}

bool segmentMayHit(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                   const btVector3& to) {
    // Bullet's ray test on a convex shape stops once the ray's point is within about a
    // millimetre of the shape. A centimetre, and a part in ten thousand of the largest
    // coordinate for the rounding of moving the segment into the shape's space, is well beyond.
    const float scale = std::max({largest(from), largest(to), largest(pose.getOrigin())});
    const float reach = 1e-2f + scale * 1e-4f;
    if (!std::isfinite(reach)) return true;
    return mayHit(shape, pose, from, to, reach);
}

}  // namespace sb
