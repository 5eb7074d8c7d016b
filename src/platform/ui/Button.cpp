/*
 * Chooses a button's tint and sprite from whether it is interactable and pressed, finds the image
 * they belong to, and registers the button's settings under names for reflection.
 */
#include "platform/ui/Button.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/UiSystem.h"

namespace sb {

// Tests interactable first, so a button disabled in the middle of a press shows disabledColor.
// currentSprite() uses the same order, which keeps tint and picture in step.
Vec4 Button::currentTint() const {
    if (!interactable) return disabledColor;
    if (isPressed()) return pressedColor;
    return normalColor;
}

// Null means no replacement picture: the button is at rest, or the sprite for its state is not set
// and the tint alone shows it.
const Sprite* Button::currentSprite() const {
    if (!interactable) return disabledSprite.get();
    if (isPressed()) return pressedSprite.get();
    return nullptr;
}

// An assigned targetImage wins over the Image on the button's own object.
Image* Button::image() const {
    if (Image* i = targetImage.get()) return i;
    return object().component<Image>();
}

void Button::onCreate() {
    UiSystem::of(world());
}

SB_REFLECT(Button, Behaviour) {
    r.field("interactable", &Button::interactable)
        .describe(
            "The button takes presses and runs its bindings (false: greyed, still takes presses "
            "but runs nothing)");
    r.field("onClick", &Button::onClick)
        .describe("Operation run when a press is released over the button");
    r.field("onDown", &Button::onDown).describe("Operation run when a press lands on the button");
    r.field("onUp", &Button::onUp).describe("Operation run when the press is lifted");
    r.field("targetImage", &Button::targetImage)
        .describe("The picture tinted or swapped to show the button's state");
    r.field("normalColor", &Button::normalColor).describe("Tint of the picture at rest");
    r.field("pressedColor", &Button::pressedColor).describe("Tint of the picture while pressed");
    r.field("disabledColor", &Button::disabledColor)
        .describe("Tint of the picture while not interactable");
    r.field("pressedSprite", &Button::pressedSprite)
        .describe("Picture shown while pressed (none: the tint alone)");
    r.field("disabledSprite", &Button::disabledSprite)
        .describe("Picture shown while not interactable (none: the tint alone)");
}

}  // namespace sb
