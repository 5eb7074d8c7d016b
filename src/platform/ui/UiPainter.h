#pragma once

#include <vector>

#include "platform/math/Math.h"
#include "platform/ui/UiClipRegion.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiLayout.h"

namespace sb {

class Image;
class Text;
class Sprite;
class Font;

// Turns laid-out pictures and labels into the draw list's triangles, merging runs that use
// the same picture into one command.
class UiPainter {
  public:
    explicit UiPainter(UiDrawList& out) : out_(out) {}

    // What is drawn from now on is cut to this region (nothing to cut with null). The region
    // must outlive the drawing.
    void setClip(const UiClipRegion* clip) { clip_ = clip; }

    // An image with its fill; `tint` multiplies its colour, `sprite` replaces its own sprite
    // when not null.
    void image(const UiNode& node, const Image& image, Vec4 tint, const Sprite* sprite);
    void text(const UiNode& node, const Text& text, Font& font);
    // A flat-coloured frame `widthPx` window pixels wide around the node's rectangle, just
    // outside it (the keyboard focus).
    void frame(const UiNode& node, float widthPx, Vec4 color);

    // Points of a fill, in fractions of the rectangle (0..1, +y up), as one triangle fan
    // around the first point (or nothing for fewer than three).
    static std::vector<Vec2> fillPolygon(int method, int origin, bool clockwise, float amount);

  private:
    void triangle(const UiImageData* image, const UiVertex& a, const UiVertex& b,
                  const UiVertex& c);
    UiVertex vertex(const UiNode& node, Vec2 fraction, Vec4 color) const;

    UiDrawList& out_;
    const UiClipRegion* clip_ = nullptr;
    std::vector<UiVertex> clipped_;  // kept between triangles to save allocations
};

}  // namespace sb
