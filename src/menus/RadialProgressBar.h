#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace sb {
class Image;
class Text;
}  // namespace sb

// A round loading bar: a filled picture that fills in 10 s and a label with its percentage,
// which reads "Done!" once the bar is all but full. Its first run puts time back to normal
// speed, so a bar shown after a held game still fills.
class RadialProgressBar : public sb::Behaviour {
  public:
    static constexpr float kFillSeconds = 10.0f;
    // Above this fill the label reads "Done!": the last percent would otherwise show "100%"
    // a frame or two before the bar is drawn full.
    static constexpr float kDoneAbove = 0.99f;

    sb::Ref<sb::Image> image;
    sb::Ref<sb::Text> loadingpercent;

    void onStart() override;
    void onFrame() override;
};
