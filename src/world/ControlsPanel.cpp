#include "world/ControlsPanel.h"

using namespace sb;

SB_REFLECT(ControlsPanel, sb::Behaviour) {
    r.field("panel", &ControlsPanel::panel);
    r.op("Open", &ControlsPanel::Open);
    r.op("Close", &ControlsPanel::Close);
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
