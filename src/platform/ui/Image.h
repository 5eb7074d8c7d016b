#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"
#include "platform/ui/Sprite.h"

namespace sb {

// A picture in the UI: a sprite stretched over the object's rectangle, or a flat colour
// without one; tinted by `color`. A filled image shows only part of itself:
// - Horizontal: the part from the left (origin 0) or right (origin 1) edge,
// - Vertical: from the bottom (origin 0) or top (origin 1) edge,
// - Radial360: a pie sector from the centre, starting at the bottom (0), right (1), top (2)
//   or left (3), turning clockwise or anticlockwise,
// covering `fillAmount` (0..1) of it. Fill amounts are kept in [0, 1] (NaN counts as 0).
// Switching the component off hides the picture but leaves the object and its children.
class Image : public Behaviour {
  public:
    enum class FillMethod : int { None = 0, Horizontal = 1, Vertical = 2, Radial360 = 3 };

    Asset<Sprite> sprite;
    Vec4 color{1, 1, 1, 1};
    FillMethod fillMethod = FillMethod::None;
    int fillOrigin = 0;
    bool fillClockwise = true;
    // Presses on the picture stop here (and go to the button it belongs to, if any).
    bool raycastTarget = true;

    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float amount);

  private:
    float fillAmount_ = 1.0f;
};

}  // namespace sb
