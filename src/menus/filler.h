#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sb {
class Slider;
class Text;
}  // namespace sb

// A loading bar that fills in 10 s of scaled time and shows its value as a percentage. It
// never loads a scene or hides itself; whoever shows it decides what happens when it is full.
class filler : public sb::Behaviour {
  public:
    static constexpr float kFillSeconds = 10.0f;

    sb::Ref<sb::Slider> Loading;
    sb::Ref<sb::Text> LoadingText;

    void onFrame() override;
};
