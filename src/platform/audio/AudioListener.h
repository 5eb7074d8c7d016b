#pragma once

#include "platform/core/Component.h"

namespace sb {

// Where the player's ears are, for sounds placed in the world. Without one, the object tagged
// "MainCamera" listens.
class AudioListener : public Behaviour {
  public:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace sb
