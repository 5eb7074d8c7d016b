#include "menus/filler.h"

#include "menus/ProgressDisplay.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

SB_REFLECT(filler, sb::Behaviour) {
    r.field("Loading", &filler::Loading);
    r.field("LoadingText", &filler::LoadingText);
}

void filler::onFrame() {
    const float value = progressdisplay::advance(Loading, world().time().deltaTime / kFillSeconds);
    progressdisplay::showPercent(LoadingText, value);
}
