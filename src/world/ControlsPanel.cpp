/*
 * Shows and hides one referenced panel by setting its object active or inactive; a reference that
 * resolves to null makes both calls do nothing, and disabling the component also hides it.
 */
#include "world/ControlsPanel.h"

using namespace sb;

SB_REFLECT(ControlsPanel, sb::Behaviour) {
    r.field("panel", &ControlsPanel::panel).describe("The list of keyboard and gamepad controls");
    r.op("Open", &ControlsPanel::Open)
        .describe("Shows the controls list (the pause dialog's CONTROLS button)");
    r.op("Close", &ControlsPanel::Close).describe("Hides the controls list");
}

void ControlsPanel::Open() {
    if (SceneObject* p = panel.get()) p->setActive(true);
}

void ControlsPanel::Close() {
    if (SceneObject* p = panel.get()) p->setActive(false);
}

void ControlsPanel::onDisable() {
    Close();
}
