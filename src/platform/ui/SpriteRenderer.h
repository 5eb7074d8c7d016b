#pragma once

#include <array>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"
#include "platform/ui/Sprite.h"

namespace sb {

// An axis-aligned box in world space.
struct Bounds {
    Vec3 center{0};
    Vec3 size{0};
    Vec3 min() const { return center - size * 0.5f; }
    Vec3 max() const { return center + size * 0.5f; }
};

// A sprite standing in the 3D world (screen-fitted backgrounds, logos): a quad in the object's
// X-Y plane, centred on the object, `pixelsPerUnit` sprite pixels to a world unit, tinted by
// `color`. The renderer draws it; sortingOrder orders sprites among themselves.
class SpriteRenderer : public Behaviour {
  public:
    Asset<Sprite> sprite;
    Vec4 color{1, 1, 1, 1};
    float pixelsPerUnit = 100;
    bool flipX = false;
    bool flipY = false;
    int sortingOrder = 0;

    // The quad's size in the object's own units (zero without a sprite).
    Vec2 localSize() const;
    // The world-space box around the quad as the object's transform places it (the centre
    // alone, with zero size, without a sprite).
    Bounds bounds() const;
    // The quad's corners in world space: bottom-left, bottom-right, top-right, top-left.
    std::array<Vec3, 4> worldCorners() const;
};

}  // namespace sb
