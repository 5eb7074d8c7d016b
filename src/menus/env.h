#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace sb {
class Prefab;
}

// Places a copy of a template (scenery, an effect) where its own object stands, once, when
// it first runs.
class env : public sb::Behaviour {
  public:
    sb::Asset<sb::Prefab> enver;

    void onStart() override;
};
