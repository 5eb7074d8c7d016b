#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/ui/UiRect.h"

namespace sb {

// A bar that shows a value from 0 to 1: the fill object's rectangle is stretched from the
// bar's start to the value (through its anchors), and the handle, if any, sits at the value.
// Values are kept in [0, 1] (NaN counts as 0). Setting the value from code or by dragging
// runs `onValue` with the new value when it changes; setting it through reflection (content,
// automation) does not.
//
// Sliders are read-only bars unless `interactable` is set: then a press on the bar and a drag
// move the value to the finger, and with `resetOnRelease` (a pedal) lifting the finger brings
// the value back to 0.
class Slider : public Behaviour {
  public:
    enum class Direction : int {
        LeftToRight = 0,
        RightToLeft = 1,
        BottomToTop = 2,
        TopToBottom = 3
    };

    Direction direction = Direction::LeftToRight;
    Ref<UiRect> fillRect;
    Ref<UiRect> handleRect;
    bool interactable = false;
    bool resetOnRelease = false;
    OpBinding onValue;

    float value() const { return value_; }
    void setValue(float v);
    void setValueWithoutNotify(float v);

    // Puts the fill and the handle where the value says. The UI does this before it lays the
    // bar out; call it to see the result at once.
    void applyToRects() const;

  private:
    friend class UiSystem;
    float value_ = 0;
    bool dragged_ = false;
};

}  // namespace sb
