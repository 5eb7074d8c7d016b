#pragma once

#include "platform/physics/Collider.h"

namespace sb {

// A sphere around `center`; the largest axis of the object's scale scales the radius.
class SphereCollider : public Collider {
  public:
    float radius() const { return radius_; }
    void setRadius(float radius);
    ShapeKey shapeKey(const Vec3& lossyScale) const override;

  private:
    float radius_ = 0.5f;
};

}  // namespace sb
