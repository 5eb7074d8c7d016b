#include "platform/ui/FocusGroup.h"

#include "platform/core/Reflection.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiFocus.h"

namespace sb {

SB_REFLECT(FocusGroup, Behaviour) {
    r.field("first", &FocusGroup::first);
    r.field("back", &FocusGroup::back);
    r.field("focused", &FocusGroup::focused);
    r.field("highlighted", &FocusGroup::highlighted);
}

void FocusGroup::onEnable() {
    UiFocus::of(world()).addGroup(*this);
}

void FocusGroup::onDisable() {
    UiFocus::of(world()).removeGroup(*this);
    focused.reset();
    highlighted = false;
}

}  // namespace sb
