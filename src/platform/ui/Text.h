#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/ui/TextLayout.h"

namespace sb {

// A text label in the UI, drawn in DejaVu Sans inside the object's rectangle.
// Text never leaves its rectangle: it wraps at spaces (and inside words too long for a line)
// when `wrap` is on, and if it still does not fit it is drawn smaller, down to `minFontSize`;
// whatever does not fit even then is cut off at the rectangle's edges.
// Switching the component off hides the text while the object stays active.
class Text : public Behaviour {
  public:
    enum class Alignment : int {
        UpperLeft = 0,
        UpperCenter = 1,
        UpperRight = 2,
        MiddleLeft = 3,
        MiddleCenter = 4,
        MiddleRight = 5,
        LowerLeft = 6,
        LowerCenter = 7,
        LowerRight = 8,
    };

    std::string text;
    int fontSize = 14;  // line height (ascent to descent) in reference pixels
    Vec4 color{1, 1, 1, 1};
    Alignment alignment = Alignment::UpperLeft;
    bool wrap = true;
    int minFontSize = 6;
    bool raycastTarget = false;  // labels let presses through to what is below

    // The lines as laid out for a rectangle `sizePx` window pixels large, at `pxPerUnit`
    // window pixels per reference pixel. Cached until the text, its settings, the size or the
    // font's atlas change.
    const TextLayout& layout(Vec2 sizePx, float pxPerUnit) const;

  private:
    struct CacheKey {
        std::string text;
        int fontSize, minFontSize;
        Alignment alignment;
        bool wrap;
        Vec2 size;
        float pxPerUnit;
        uint64_t atlasGeneration;
        bool operator==(const CacheKey&) const = default;
    };
    mutable CacheKey cacheKey_{};
    mutable TextLayout cache_;
    mutable bool cached_ = false;
};

}  // namespace sb
