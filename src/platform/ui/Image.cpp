/*
 * Keeps an image's fill amount within 0 to 1 and describes the image's settings to reflection.
 */
#include "platform/ui/Image.h"

#include <cmath>

namespace sb {

void Image::setFillAmount(float amount) {
    // NaN compares false with both bounds, so a clamp made of comparisons could let it through; it
    // is tested first. An amount of 1.7 is stored as 1.
    fillAmount_ = std::isnan(amount) ? 0.0f : math::clamp01(amount);
}

SB_REFLECT(Image, Behaviour) {
    r.field("sprite", &Image::sprite).describe("The picture (none: a flat colour)");
    r.field("color", &Image::color).describe("Tint of the picture, or its colour without one");
    r.field("fillMethod", &Image::fillMethod)
        .describe(
            "How a filled image shows part of itself: None, Horizontal, Vertical or Radial360");
    // A property rather than a plain field, so that values set through reflection pass the same
    // clamp.
    r.property("fillAmount", &Image::fillAmount, &Image::setFillAmount)
        .describe("The part shown, 0-1");
    r.field("fillOrigin", &Image::fillOrigin)
        .describe(
            "Where the fill starts: the left or bottom edge (0), the right or top (1); for "
            "Radial360 the side it starts from");
    r.field("fillClockwise", &Image::fillClockwise).describe("A radial fill runs clockwise");
    r.field("raycastTarget", &Image::raycastTarget)
        .describe("Presses on the picture stop here (and go to the button it belongs to, if any)");
}

}  // namespace sb
