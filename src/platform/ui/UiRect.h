#pragma once

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace sb {

// The rectangle of a UI object, laid out inside its parent's rectangle. Layout units are the
// canvas's reference pixels (the screens were laid out at 800 x 480) with +y up and the origin
// at the bottom-left corner; the canvas scales them to the window.
//
// - anchorMin / anchorMax: corners of the anchor box, as fractions (0..1) of the parent
//   rectangle. Equal anchors pin the object to a point; different anchors stretch it.
// - size: the rectangle's size beyond the anchor box (the full size for point anchors).
// - pivot: the point of the rectangle (fractions of its size) that sits at the anchor point
//   plus the object's local position; scale and rotation happen about it.
//
// The object's Transform supplies the rest: local position x, y is the offset of the pivot
// from the anchor point, local scale x, y scales the drawing (and the children), and the local
// rotation about Z turns it (positive turns anticlockwise on screen).
// An object below a canvas without a UiRect fills its parent.
class UiRect : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    // Pins all four sides to the parent with the given margins (left, bottom, right, top).
    void stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    // Pins the rectangle's pivot to one anchor point, at `position` from it, with `size`.
    void place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot = Vec2(0.5f));
};

}  // namespace sb
