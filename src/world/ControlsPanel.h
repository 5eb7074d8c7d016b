#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

// The panel listing the desktop and game-controller controls, opened from the pause dialog.
// Sits on the dialog's own object: when the dialog goes (resume, restart, main menu) the panel
// closes with it, so the next pause shows the dialog's buttons again, not a stale list.
class ControlsPanel : public sb::Behaviour {
  public:
    sb::Ref<sb::SceneObject> panel;

    void Open();
    void Close();

    void onDisable() override;
};
