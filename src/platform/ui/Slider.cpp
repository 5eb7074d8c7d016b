/*
 * Holds a slider's value within 0 to 1 and shows it by moving the anchors of the fill and handle
 * rectangles. Both setters clamp and then place the rectangles; setValue also runs onValue if the
 * stored value changed.
 */
#include "platform/ui/Slider.h"

#include <cmath>

namespace sb {

namespace {
float clampValue(float v) {
    return std::isnan(v) ? 0.0f : math::clamp01(v);
}
}  // namespace

void Slider::setValue(float v) {
    const float before = value_;
    setValueWithoutNotify(v);
    // Compares values after clamping, so going from 1.5 to 2 runs nothing, as both are stored as
    // 1. The rectangles are already in place when the operation runs.
    if (value_ != before && !onValue.empty()) onValue.invoke(Value(value_));
}

void Slider::setValueWithoutNotify(float v) {
    value_ = clampValue(v);
    applyToRects();
}

void Slider::applyToRects() const {
    const bool horizontal =
        direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const bool reversed =
        direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    // Only the anchors along the bar are written; those across it keep what the layout gave them.
    const int axis = horizontal ? 0 : 1;
    if (UiRect* fill = fillRect.get()) {
        // A reversed bar grows from the far end: RightToLeft at 0.3 stretches the fill from 0.7 to
        // 1 and puts the handle at 0.7.
        fill->anchorMin[axis] = reversed ? 1.0f - value_ : 0.0f;
        fill->anchorMax[axis] = reversed ? 1.0f : value_;
    }
    if (UiRect* handle = handleRect.get()) {
        const float at = reversed ? 1.0f - value_ : value_;
        // Equal anchors tie the handle to one point along the bar, so its anchors add no length
        // there.
        handle->anchorMin[axis] = at;
        handle->anchorMax[axis] = at;
    }
}

SB_REFLECT(Slider, Behaviour) {
    r.property("value", &Slider::value, &Slider::setValueWithoutNotify)
        .describe("The value shown, 0-1; setting it runs onValue when it changes");
    r.field("direction", &Slider::direction)
        .describe("Which way the bar fills: LeftToRight, RightToLeft, BottomToTop or TopToBottom");
    r.field("fillRect", &Slider::fillRect)
        .describe("The fill's rectangle, stretched from the bar's start to the value");
    r.field("handleRect", &Slider::handleRect)
        .describe("The handle's rectangle, placed at the value (optional)");
    r.field("interactable", &Slider::interactable)
        .describe("A finger or the mouse can drag the value");
    r.field("resetOnRelease", &Slider::resetOnRelease)
        .describe("Lifting the finger brings the value back to 0 (a pedal)");
    r.field("onValue", &Slider::onValue)
        .describe("Operation run with the new value when it changes");
}

}  // namespace sb
