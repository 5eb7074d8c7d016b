/*
 * Moves loading bars on by a step and writes their labels, with one overload for sliders and one
 * for filled images.
 */
#include "menus/ProgressDisplay.h"

#include "platform/ui/Image.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace progressdisplay {

float advance(const sb::Ref<sb::Slider>& bar, float step) {
    sb::Slider* slider = bar.get();
    if (!slider) return 0;
    slider->setValue(slider->value() + step);
    // Read back instead of returning the sum, so the caller gets what the bar really holds: 0.95
    // plus 0.1 reads 1.
    return slider->value();
}

float advance(const sb::Ref<sb::Image>& bar, float step) {
    sb::Image* image = bar.get();
    if (!image) return 0;
    image->setFillAmount(image->fillAmount() + step);
    return image->fillAmount();
}

void showPercent(const sb::Ref<sb::Text>& label, float value) {
    showText(label, sb::formatP0(value));
}

void showText(const sb::Ref<sb::Text>& label, const std::string& text) {
    if (sb::Text* t = label.get()) t->text = text;
}

}  // namespace progressdisplay
