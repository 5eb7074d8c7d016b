/*
 * Enters a focus group in its world's UiFocus while it is enabled, and takes it out again when it
 * is disabled.
 */
#include "platform/ui/FocusGroup.h"

#include "platform/core/Reflection.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiFocus.h"

namespace sb {

SB_REFLECT(FocusGroup, Behaviour) {
    r.field("first", &FocusGroup::first)
        .describe(
            "The controls focused first when the group comes up, the first pressable one wins (one "
            "per panel)");
    r.field("back", &FocusGroup::back)
        .describe("The screen's own back button, pressed by the controller's B");
    r.field("focused", &FocusGroup::focused)
        .describe(
            "The control focused in this group now (null when the group does not have the focus); "
            "read only");
    r.field("highlighted", &FocusGroup::highlighted)
        .describe("The focus frame is on screen; read only");
}

void FocusGroup::onEnable() {
    UiFocus::of(world()).addGroup(*this);
}

void FocusGroup::onDisable() {
    UiFocus::of(world()).removeGroup(*this);
    // Both fields hold what the focus last wrote. Clearing them after removeGroup means a disabled
    // group ends up with no focused control and no highlight, whatever that call did to them.
    focused.reset();
    highlighted = false;
}

}  // namespace sb
