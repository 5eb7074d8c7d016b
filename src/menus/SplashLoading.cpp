/*
 * Moves the splash bar on by each frame's share of the fill time and shows the resulting fraction
 * as a percentage.
 */
#include "menus/SplashLoading.h"

#include "menus/ProgressDisplay.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

SB_REFLECT(SplashLoading, sb::Behaviour) {
    r.field("FillImage", &SplashLoading::FillImage).describe("The splash bar, full after 6.5 s");
    r.field("Percentage", &SplashLoading::Percentage)
        .describe("Label of the splash bar's percentage");
}

void SplashLoading::onFrame() {
    // A frame of 0.026 s asks for 0.026 / 6.5 = 0.004 of the bar.
    const float value =
        progressdisplay::advance(FillImage, world().time().deltaTime / kFillSeconds);
    progressdisplay::showPercent(Percentage, value);
}
