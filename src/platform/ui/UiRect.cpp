#include "platform/ui/UiRect.h"

#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

namespace sb {

void UiRect::stretch(float left, float bottom, float right, float top) {
    anchorMin = Vec2(0);
    anchorMax = Vec2(1);
    pivot = Vec2(0.5f);
    size = Vec2(-(left + right), -(bottom + top));
    Vec3 p = transform().localPosition();
    transform().setLocalPosition(Vec3((left - right) * 0.5f, (bottom - top) * 0.5f, p.z));
}

void UiRect::place(Vec2 anchor, Vec2 position, Vec2 newSize, Vec2 newPivot) {
    anchorMin = anchorMax = anchor;
    size = newSize;
    pivot = newPivot;
    Vec3 p = transform().localPosition();
    transform().setLocalPosition(Vec3(position.x, position.y, p.z));
}

SB_REFLECT(UiRect, Component) {
    r.field("anchorMin", &UiRect::anchorMin);
    r.field("anchorMax", &UiRect::anchorMax);
    r.field("size", &UiRect::size);
    r.field("pivot", &UiRect::pivot);
}

}  // namespace sb
