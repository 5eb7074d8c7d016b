/*
 * Works out the factor from reference pixels to window pixels, and keeps the canvas entered in its
 * world's UiSystem while it is enabled. Enabling goes through UiSystem::of, but leaving only looks
 * the system up and does nothing when the world has none.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiSystem.h"

namespace sb {

float Canvas::scaleFor(Vec2 windowSize) const {
    // Written as negated "greater than" tests so that a NaN size also ends here and gives 1.
    if (!(windowSize.x > 0 && windowSize.y > 0) || !(referenceResolution.x > 0) ||
        !(referenceResolution.y > 0))
        return 1.0f;
    const float match = math::clamp01(matchWidthOrHeight);
    // Blending the logarithms blends the ratios geometrically: ratios 2 and 4 have logs 1 and 2,
    // and match 0.5 gives 2^1.5, about 2.83.
    const float logW = std::log2(windowSize.x / referenceResolution.x);
    const float logH = std::log2(windowSize.y / referenceResolution.y);
    const float s = std::exp2(logW + (logH - logW) * match);
    return std::isfinite(s) && s > 0 ? s : 1.0f;
}

// A canvas brings the UI's event handling with it.
void Canvas::onEnable() {
    UiSystem::of(world()).addCanvas(*this);
}

void Canvas::onDisable() {
    if (UiSystem* ui = world().system<UiSystem>()) ui->removeCanvas(*this);
}

void Canvas::onDestroy() {
    onDisable();
}

SB_REFLECT(Canvas, Component) {
    r.field("referenceResolution", &Canvas::referenceResolution)
        .describe("The screen size the UI was laid out for, in reference pixels (800 x 480)");
    r.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .describe(
            "How the UI scales with the window: 0 follows its width, 1 its height, between blends "
            "them");
    r.field("sortingOrder", &Canvas::sortingOrder)
        .describe("Drawing order among canvases; higher is drawn on top");
}

}  // namespace sb
