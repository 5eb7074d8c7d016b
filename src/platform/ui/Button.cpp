#include "platform/ui/Button.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/UiSystem.h"

namespace sb {

Vec4 Button::currentTint() const {
    if (!interactable) return disabledColor;
    if (isPressed()) return pressedColor;
    return normalColor;
}

const Sprite* Button::currentSprite() const {
    if (!interactable) return disabledSprite.get();
    if (isPressed()) return pressedSprite.get();
    return nullptr;
}

Image* Button::image() const {
    if (Image* i = targetImage.get()) return i;
    return object().component<Image>();
}

void Button::onCreate() {
    UiSystem::of(world());
}

SB_REFLECT(Button, Behaviour) {
    r.field("interactable", &Button::interactable);
    r.field("onClick", &Button::onClick);
    r.field("onDown", &Button::onDown);
    r.field("onUp", &Button::onUp);
    r.field("targetImage", &Button::targetImage);
    r.field("normalColor", &Button::normalColor);
    r.field("pressedColor", &Button::pressedColor);
    r.field("disabledColor", &Button::disabledColor);
    r.field("pressedSprite", &Button::pressedSprite);
    r.field("disabledSprite", &Button::disabledSprite);
}

}  // namespace sb
