/*
 * Keeps a box's edge lengths and derives its scaled shape key from them.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

namespace sb {

void BoxCollider::setSize(Vec3 size) {
    size_ = size;
    shapeChanged();
}

ShapeKey BoxCollider::shapeKey(const Vec3& lossyScale) const {
    // Half extents, not edges: size 2 at scale 3 gives 3 on that axis.
    Vec3 s = size_ * lossyScale * 0.5f;
    return {ShapeKind::Box, 1, Vec3(usable(s.x), usable(s.y), usable(s.z))};
}

SB_REFLECT(BoxCollider, Collider) {
    r.property("size", &BoxCollider::size, &BoxCollider::setSize)
        .describe("Edge lengths of the box, in the object's own units");
}

}  // namespace sb
