#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sb {
class Slider;
class Text;
}  // namespace sb

// The start screen's splash bar: fills in 6.5 s of scaled time, with its percentage beside it.
class SplashLoading : public sb::Behaviour {
  public:
    static constexpr float kFillSeconds = 6.5f;

    sb::Ref<sb::Slider> FillImage;
    sb::Ref<sb::Text> Percentage;

    void onFrame() override;
};
