#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"

namespace sb {

// An on-screen button over its object's rectangle. A press that lands on it (on its
// rectangle, or on a picture below it in the hierarchy) runs `onDown`; lifting the finger runs
// `onUp`, and then `onClick` if the finger is still over the button. A button that is not
// interactable runs nothing and still takes the presses that land on it, so nothing below a
// greyed-out button is pressed through it. A switched-off button is no button at all (its
// picture still takes presses).
//
// Its look goes on its image (`targetImage`, by default the image on its own object): tinted
// by normalColor, pressedColor while held, disabledColor while not interactable, and showing
// pressedSprite / disabledSprite in those states when they are set.
class Button : public Behaviour {
  public:
    bool interactable = true;
    OpBinding onClick;
    OpBinding onDown;
    OpBinding onUp;

    Ref<Image> targetImage;
    Vec4 normalColor{1, 1, 1, 1};
    Vec4 pressedColor{0.78f, 0.78f, 0.78f, 1};
    Vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    Asset<Sprite> pressedSprite;
    Asset<Sprite> disabledSprite;

    // Shown, switched on and interactable: what the automation runner's click needs.
    bool isClickable() const { return isActiveAndEnabled() && interactable; }
    bool isPressed() const { return pressed_ > 0; }

    // The tint and the sprite its image shows now (the image's own sprite when null).
    Vec4 currentTint() const;
    const Sprite* currentSprite() const;
    // The image that shows the button's state.
    Image* image() const;

    void onCreate() override;

  private:
    friend class UiSystem;
    // Presses in progress (one per finger, and one from code).
    int pressed_ = 0;
};

}  // namespace sb
