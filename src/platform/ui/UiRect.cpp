/*
 * Fills in a rectangle's anchors, size, pivot and local x and y for two common placements, and
 * registers those four fields for reflection.
 */
#include "platform/ui/UiRect.h"

#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

namespace sb {

void UiRect::stretch(float left, float bottom, float right, float top) {
    anchorMin = Vec2(0);
    anchorMax = Vec2(1);
    pivot = Vec2(0.5f);
    // Size counts beyond the anchor box, so margins shrink it: 10 left and 30 right give a width
    // of -40, and the centred pivot moves by (10 - 30) / 2 = -10.
    size = Vec2(-(left + right), -(bottom + top));
    Vec3 p = transform().localPosition();
    transform().setLocalPosition(Vec3((left - right) * 0.5f, (bottom - top) * 0.5f, p.z));
}

void UiRect::place(Vec2 anchor, Vec2 position, Vec2 newSize, Vec2 newPivot) {
    anchorMin = anchorMax = anchor;
    size = newSize;
    pivot = newPivot;
    // Only x and y are layout offsets, so the transform's z is carried over.
    Vec3 p = transform().localPosition();
    transform().setLocalPosition(Vec3(position.x, position.y, p.z));
}

SB_REFLECT(UiRect, Component) {
    r.field("anchorMin", &UiRect::anchorMin)
        .describe(
            "Lower-left corner of the anchor box, as fractions (0-1) of the parent's rectangle");
    r.field("anchorMax", &UiRect::anchorMax)
        .describe(
            "Upper-right corner of the anchor box, as fractions (0-1) of the parent's rectangle");
    r.field("size", &UiRect::size)
        .describe(
            "Size beyond the anchor box in reference pixels (the full size for point anchors)");
    r.field("pivot", &UiRect::pivot)
        .describe(
            "The point of the rectangle (fractions of its size) that sits at the anchor point");
}

}  // namespace sb
