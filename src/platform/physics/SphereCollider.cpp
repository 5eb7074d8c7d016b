/*
 * Turns a sphere's radius and its object's scale into the key for a collision shape.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflection.h"

namespace sb {

void SphereCollider::setRadius(float radius) {
    radius_ = radius;
    shapeChanged();
}

ShapeKey SphereCollider::shapeKey(const Vec3& lossyScale) const {
    Vec3 s = glm::abs(lossyScale);
    float scale = std::max({s.x, s.y, s.z});
    // Unused fields stay constant so equal radii give equal keys. Radius 0.5 at scale (1, -3, 2)
    // passes 1.5 to usable.
    return {ShapeKind::Sphere, 1, Vec3(usable(radius_ * scale), 0, 0)};
}

SB_REFLECT(SphereCollider, Collider) {
    r.property("radius", &SphereCollider::radius, &SphereCollider::setRadius)
        .describe("Radius of the sphere (scaled by the largest axis of the object's scale)");
}

}  // namespace sb
