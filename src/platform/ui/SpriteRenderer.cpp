/*
 * Works out where a world sprite's quad lies: its size follows from the picture's pixels, its
 * corners from the object's transform, and its box from those corners. The reflected fields
 * registered at the end supply the inputs, and the flips do not move the corners.
 */
#include "platform/ui/SpriteRenderer.h"

#include <cmath>

#include "platform/core/Transform.h"

namespace sb {

Vec2 SpriteRenderer::localSize() const {
    const Sprite* s = sprite.get();
    // Written as !(x > 0) so that NaN is turned away too. A 200 by 50 pixel sprite at 100 pixels
    // per unit measures 2 by 0.5.
    if (!s || !(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) return Vec2(0);
    return s->size() / pixelsPerUnit;
}

std::array<Vec3, 4> SpriteRenderer::worldCorners() const {
    const Vec2 h = localSize() * 0.5f;
    const Transform& t = transform();
    return {t.transformPoint(Vec3(-h.x, -h.y, 0)), t.transformPoint(Vec3(h.x, -h.y, 0)),
            t.transformPoint(Vec3(h.x, h.y, 0)), t.transformPoint(Vec3(-h.x, h.y, 0))};
}

Bounds SpriteRenderer::bounds() const {
    const auto corners = worldCorners();
    Vec3 lo = corners[0], hi = corners[0];
    for (const Vec3& c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    // The box grows as the quad turns: a 2 by 2 quad rotated 45 degrees about Z gets a box about
    // 2.83 wide.
    return Bounds{(lo + hi) * 0.5f, hi - lo};
}

SB_REFLECT(SpriteRenderer, Behaviour) {
    r.field("sprite", &SpriteRenderer::sprite).describe("The picture drawn in the world");
    r.field("color", &SpriteRenderer::color).describe("Tint of the picture");
    r.field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit).describe("Sprite pixels per metre");
    r.field("flipX", &SpriteRenderer::flipX).describe("Mirrors the picture left to right");
    r.field("flipY", &SpriteRenderer::flipY).describe("Mirrors the picture top to bottom");
    r.field("sortingOrder", &SpriteRenderer::sortingOrder)
        .describe("Drawing order among world sprites; higher is drawn on top");
}

}  // namespace sb
