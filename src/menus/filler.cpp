/*
 * Moves a loading bar on by each frame's share of the fill time and labels it with the resulting
 * fraction.
 */
#include "menus/filler.h"

#include "menus/ProgressDisplay.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

SB_REFLECT(filler, sb::Behaviour) {
    r.field("Loading", &filler::Loading).describe("The bar, full after 10 s");
    r.field("LoadingText", &filler::LoadingText).describe("Label of the bar's percentage");
}

void filler::onFrame() {
    // A 0.02 s frame asks for 0.02 / 10 = 0.002.
    const float value = progressdisplay::advance(Loading, world().time().deltaTime / kFillSeconds);
    progressdisplay::showPercent(LoadingText, value);
}
