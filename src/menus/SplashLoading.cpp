#include "menus/SplashLoading.h"

#include "menus/ProgressDisplay.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

SB_REFLECT(SplashLoading, sb::Behaviour) {
    r.field("FillImage", &SplashLoading::FillImage);
    r.field("Percentage", &SplashLoading::Percentage);
}

void SplashLoading::onFrame() {
    const float value =
        progressdisplay::advance(FillImage, world().time().deltaTime / kFillSeconds);
    progressdisplay::showPercent(Percentage, value);
}
