#pragma once

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace sb {

// The sun: light travelling along its object's +Z, plus the ambient light that reaches every
// surface. The renderer uses the first enabled light in load order; a scene without one is
// drawn unlit (every surface shows its own colour).
class Light : public Behaviour {
  public:
    Vec3 color{1.0f, 0.96f, 0.9f};
    float intensity = 1.0f;
    Vec3 ambientColor{0.35f, 0.38f, 0.45f};

    // World direction the light travels in.
    Vec3 direction() const;
};

}  // namespace sb
