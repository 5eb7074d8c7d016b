#pragma once

#include "platform/physics/Collider.h"

namespace sb {

// A capsule around `center` along the object's X (0), Y (1) or Z (2) axis. `height` is the
// whole length, caps included; a height below two radii gives a sphere.
class CapsuleCollider : public Collider {
  public:
    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; }
    void setHeight(float height);
    int direction() const { return direction_; }
    // Out of 0-2: the Y axis (logged).
    void setDirection(int direction);
    ShapeKey shapeKey(const Vec3& lossyScale) const override;

  private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace sb
