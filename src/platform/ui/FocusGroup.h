#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace sb {

class Button;

// Marks a menu or dialog whose buttons (and interactable sliders) the keyboard and a game
// controller can work: while it is shown, the arrow keys, Tab, the d-pad and the left stick
// move a visible focus between the controls a finger could press in it, Enter and A press the
// focused one, and B presses the screen's own back button. When several are shown, the one
// drawn on top has the focus. See UiFocus.
class FocusGroup : public Behaviour {
  public:
    // The first of these that can be pressed is focused when the group comes up (a screen
    // whose panels change lists one per panel); without one, the first in reading order.
    std::vector<Ref<Button>> first;
    Ref<Button> back;  // the screen's own back button, pressed by the controller's B

    // Written by the focus: the control focused in this group now (null when the group does
    // not have the focus), and whether its highlight is on screen.
    Ref<SceneObject> focused;
    bool highlighted = false;

    void onEnable() override;
    void onDisable() override;
};

}  // namespace sb
