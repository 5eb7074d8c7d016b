#pragma once

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace sb {

// The root of a screen UI: its objects below it are laid out in reference pixels and drawn
// over the 3D view, scaled to the window. Scaling blends the width and height ratios:
//   scale = (w / refW)^(1 - match) * (h / refH)^match
// so with match 0.5 a window twice as wide as the reference but as tall scales by 1.41, and
// the layout's aspect follows the window (anchored rectangles spread or close up).
// Canvases draw in order of sortingOrder, then in the order they were shown; within a canvas,
// later siblings draw over earlier ones. A canvas below another canvas is part of it.
class Canvas : public Component {
  public:
    Vec2 referenceResolution{800, 480};
    float matchWidthOrHeight = 0.5f;  // 0 follows the width, 1 the height
    int sortingOrder = 0;

    // The factor from reference pixels to window pixels for a window of this size (1 for
    // sizes that are not positive).
    float scaleFor(Vec2 windowSize) const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
};

}  // namespace sb
