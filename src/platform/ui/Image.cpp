#include "platform/ui/Image.h"

#include <cmath>

namespace sb {

void Image::setFillAmount(float amount) {
    fillAmount_ = std::isnan(amount) ? 0.0f : math::clamp01(amount);
}

SB_REFLECT(Image, Behaviour) {
    r.field("sprite", &Image::sprite);
    r.field("color", &Image::color);
    r.field("fillMethod", &Image::fillMethod);
    r.property("fillAmount", &Image::fillAmount, &Image::setFillAmount);
    r.field("fillOrigin", &Image::fillOrigin);
    r.field("fillClockwise", &Image::fillClockwise);
    r.field("raycastTarget", &Image::raycastTarget);
}

}  // namespace sb
