#pragma once

#include <string>

#include "platform/core/Object.h"

namespace sb {
class Image;
class Slider;
class Text;
}  // namespace sb

// What the loading screens' bars share: moving a bar on and writing its label. Each accepts a
// missing bar or label: a bar that is not there reads 0 and stays there, a missing label is
// left alone.
namespace progressdisplay {

// Adds `step` to the bar (kept in 0..1) and returns its new value.
float advance(const sb::Ref<sb::Slider>& bar, float step);
float advance(const sb::Ref<sb::Image>& bar, float step);

// The value as a whole-number percentage ("P0").
void showPercent(const sb::Ref<sb::Text>& label, float value);
void showText(const sb::Ref<sb::Text>& label, const std::string& text);

}  // namespace progressdisplay
