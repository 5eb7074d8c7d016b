/*
 * Passes each frame's share of the fill time to the shared progress helper and labels the round
 * bar from the fraction that comes back.
 */
#include "menus/RadialProgressBar.h"

#include "menus/ProgressDisplay.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

SB_REFLECT(RadialProgressBar, sb::Behaviour) {
    r.field("image", &RadialProgressBar::image)
        .describe("The round bar's filled picture, full after 10 s");
    r.field("loadingpercent", &RadialProgressBar::loadingpercent)
        .describe("Label of the bar's percentage (\"Done!\" once full)");
}

void RadialProgressBar::onStart() {
    world().setTimeScale(1);
}

void RadialProgressBar::onFrame() {
    const float fill = progressdisplay::advance(image, world().time().deltaTime / kFillSeconds);
    // The comparison is strict, so a fill of exactly kDoneAbove still shows a percentage.
    if (fill > kDoneAbove)
        progressdisplay::showText(loadingpercent, "Done!");
    else
        progressdisplay::showPercent(loadingpercent, fill);
}
