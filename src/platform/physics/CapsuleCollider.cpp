/*
 * Turns a capsule's radius, height and axis into a world-space ShapeKey. The setters store sizes
 * as given and report them through shapeChanged; bad sizes are dealt with only when shapeKey runs.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

namespace sb {

void CapsuleCollider::setRadius(float radius) {
    radius_ = radius;
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    height_ = height;
    shapeChanged();
}

void CapsuleCollider::setDirection(int direction) {
    // shapeKey indexes the scale with this value, so it must stay within 0-2.
    if (direction < 0 || direction > 2) {
        logf("{}: direction {} is not an axis (0-2): using Y", describe(), direction);
        direction = 1;
    }
    direction_ = direction;
    shapeChanged();
}

ShapeKey CapsuleCollider::shapeKey(const Vec3& lossyScale) const {
    Vec3 s = glm::abs(lossyScale);
    int axis = direction_;
    // The cross-section stays round, so the larger cross scale wins: radius 0.5 and height 2 along
    // Y at scale (1, 2, 3) give radius 1.5, length 4 and a straight part of 1.
    float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    float radius = usable(radius_ * across);
    float length = std::abs(height_) * s[axis];
    // Zero length leaves no straight part, hence a sphere.
    if (!std::isfinite(length)) length = 0;
    // The straight part between the two caps; a short capsule is a sphere.
    float straight = std::max(0.0f, length - 2.0f * radius);
    return {ShapeKind::Capsule, static_cast<uint8_t>(axis), Vec3(radius, straight, 0)};
}

SB_REFLECT(CapsuleCollider, Collider) {
    r.property("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius)
        .describe("Radius of the capsule");
    r.property("height", &CapsuleCollider::height, &CapsuleCollider::setHeight)
        .describe("Whole length of the capsule, caps included");
    r.property("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection)
        .describe("Axis of the capsule: 0 X, 1 Y, 2 Z");
}

}  // namespace sb
