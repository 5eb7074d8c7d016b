#pragma once

#include "platform/physics/Collider.h"

namespace sb {

// A box of `size` (edge lengths in the object's own units) around `center`.
class BoxCollider : public Collider {
  public:
    Vec3 size() const { return size_; }
    void setSize(Vec3 size);
    ShapeKey shapeKey(const Vec3& lossyScale) const override;

  private:
    Vec3 size_{1};
};

}  // namespace sb
