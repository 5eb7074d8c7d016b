#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

// The HUD's row of form buttons, one per form of the player. The row's object (`buttons`, or
// the component's own object) holds one form button as its first child: a Button that
// requests a form, a KeyShortcut, and a child "Icon" with an Image. When this component is
// created it makes that button the first form's and a copy of it each further form's, in the order
// of the controller's `players`, centred and `spacing` apart: each named "To_<form>", requesting
// its form, with its row's icon and the digit of its place as its key. So a form added to `players`
// with a row in the form table gets its button with nothing more in the scene. It sits on an object
// that is active when the scene loads, so that the buttons are all there from the start even though
// the HUD that holds them shows only once play begins.
class FormButtons : public sb::Behaviour {
  public:
    sb::Ref<sb::SceneObject> buttons;  // the row of buttons; the own object when unset
    float spacing = 52;                // between neighbouring buttons' centres, canvas units

    void onCreate() override;
};
