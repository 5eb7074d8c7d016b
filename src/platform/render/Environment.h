#pragma once

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace sb {

// Scene-wide look: a sky gradient (zenith, horizon, below the horizon) drawn behind
// everything, and distance fog that fades surfaces into the fog colour between fogStart and
// fogEnd metres from the camera. Without one the sky is the camera's clear colour and there
// is no fog. The first enabled one in load order counts.
class Environment : public Behaviour {
  public:
    Vec3 skyTopColor{0.25f, 0.45f, 0.80f};
    Vec3 skyHorizonColor{0.70f, 0.80f, 0.92f};
    Vec3 groundColor{0.42f, 0.42f, 0.40f};
    bool fog = false;
    Vec3 fogColor{0.70f, 0.80f, 0.92f};
    float fogStart = 60.0f;
    float fogEnd = 400.0f;
};

}  // namespace sb
