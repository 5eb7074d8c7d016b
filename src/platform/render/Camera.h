#pragma once

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace sb {

class World;

// A view into the world from its object's pose, looking along the object's +Z with +Y up.
// Perspective with a vertical field of view, or orthographic showing `orthographicSize`
// world units from the centre to the top edge.
class Camera : public Behaviour {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    // The sky's colour where no environment paints a gradient.
    Vec4 clearColor{0.53f, 0.70f, 0.90f, 1.0f};
    float depth = 0.0f;  // order among cameras; only the main one draws

    // World to camera space (camera at the origin, looking along +Z).
    Mat4 viewMatrix() const;
    // Camera space to GL clip space for a viewport of the given width / height. Values that
    // would make no picture (zero or negative sizes, far not beyond near) are brought into a
    // usable range instead of producing infinities.
    Mat4 projectionMatrix(float aspect) const;
    Mat4 viewProjection(float aspect) const { return projectionMatrix(aspect) * viewMatrix(); }

    // A world point to viewport pixels (origin top-left, y down) and its distance in front of
    // the camera (negative: behind it).
    Vec3 worldToScreenPoint(const Vec3& world, const Vec2& viewport) const;

    // The camera that draws: the first enabled camera on an active object tagged
    // "MainCamera", else the first enabled camera in load order; null if there is none.
    static Camera* main(const World& world);
};

}  // namespace sb
