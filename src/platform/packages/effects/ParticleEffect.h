#pragma once

#include "platform/core/Component.h"

namespace sb {

// The root of an effect made of several particle systems (an explosion's fireball, smoke and
// debris): removes its object once every particle system below it has played, or after
// `maxLifeTime` seconds whatever they do.
class ParticleEffect : public Behaviour {
  public:
    float maxLifeTime = 10.0f;

    void onStart() override;
    void onFrame() override;

  private:
    double started_ = 0;
    bool removed_ = false;
};

}  // namespace sb
