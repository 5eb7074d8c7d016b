/*
 * Turns laid-out nodes into coloured, textured triangles in window pixels. Images, frames and text
 * each build their vertices from a node's rectangle and transform, then pass them to one shared
 * step that clips them and appends them to the output. Neighbouring triangles with the same
 * picture share a draw command, and a change of picture starts a new one, so the drawing order is
 * kept.
 */
#include "platform/ui/UiPainter.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

namespace sb {
namespace {

// The point where a ray from the centre at `angle` (radians, 0 = right, anticlockwise) leaves
// the unit square.
Vec2 squareEdge(float angle) {
    const Vec2 dir(std::cos(angle), std::sin(angle));
    // The longer component reaches the edge first. At 45 degrees both are about 0.707, so t is
    // about 0.707 and the point is the corner (1, 1).
    const float t = 0.5f / std::max(std::fabs(dir.x), std::fabs(dir.y));
    return Vec2(0.5f) + dir * t;
}

}  // namespace

// The points are fractions of the rectangle with y up, in an order that can be drawn as a fan from
// the first one. An amount that is zero, negative or not a number gives no points.
std::vector<Vec2> UiPainter::fillPolygon(int method, int origin, bool clockwise, float f) {
    f = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
    if (f <= 0) return {};
    auto rect = [](float x0, float y0, float x1, float y1) {
        return std::vector<Vec2>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    };
    using M = Image::FillMethod;
    switch (static_cast<M>(method)) {
        case M::Horizontal:
            return origin == 1 ? rect(1 - f, 0, 1, 1) : rect(0, 0, f, 1);
        case M::Vertical:
            return origin == 1 ? rect(0, 1 - f, 1, 1) : rect(0, 0, 1, f);
        case M::Radial360: {
            // A full turn would start and end at the same point, so the plain rectangle is used.
            if (f >= 1) return rect(0, 0, 1, 1);
            constexpr float kQuarter = math::kPi * 0.5f;
            // Bottom, right, top, left; any other origin counts as bottom.
            const float starts[4] = {-kQuarter, 0, kQuarter, 2 * kQuarter};
            const float start = starts[origin >= 0 && origin < 4 ? origin : 0];
            const float sweep = f * 2 * math::kPi * (clockwise ? -1.0f : 1.0f);
            const float end = start + sweep;
            std::vector<Vec2> fan{Vec2(0.5f), squareEdge(start)};
            // The square's corners sit at 45 degrees plus multiples of 90; each one strictly
            // inside the sweep is a point of the fan.
            const float first = kQuarter * 0.5f;
            if (clockwise) {
                // The nearest corner strictly before the start: from the bottom, at -90 degrees, k
                // is -2 and the first corner is at -135.
                const float k = std::ceil((start - first) / kQuarter) - 1;
                for (float c = first + k * kQuarter; c > end; c -= kQuarter)
                    fan.push_back(squareEdge(c));
            } else {
                // For a quarter from the bottom, start is -90 degrees and end is 0. Here k is -1,
                // so the corner at -45 is added and the next, at 45, is past the end. The fan is
                // the centre, (0.5, 0), (1, 0) and (1, 0.5).
                const float k = std::floor((start - first) / kQuarter) + 1;
                for (float c = first + k * kQuarter; c < end; c += kQuarter)
                    fan.push_back(squareEdge(c));
            }
            fan.push_back(squareEdge(start + sweep));
            return fan;
        }
        case M::None:
        default:
            return rect(0, 0, 1, 1);
    }
}

UiVertex UiPainter::vertex(const UiNode& n, Vec2 f, Vec4 color) const {
    // The fraction may lie outside 0 to 1, which the frame uses to draw around the rectangle. The
    // texture's v runs down, hence the flip.
    const Vec2 local = n.rectMin + (n.rectMax - n.rectMin) * f;
    return UiVertex{n.toScreen.apply(local), Vec2(f.x, 1.0f - f.y), color};
}

void UiPainter::triangle(const UiImageData* image, const UiVertex& a, const UiVertex& b,
                         const UiVertex& c) {
    // A scratch list kept between calls. Clipping may leave nothing or more than three vertices,
    // so the counts below come from its size.
    clipped_.clear();
    if (clip_) {
        clip_->clipTriangle(a, b, c, clipped_);
        if (clipped_.empty()) return;
    } else {
        clipped_.insert(clipped_.end(), {a, b, c});
    }
    // Comes after the clipping, so a triangle cut away entirely leaves no empty command behind.
    if (out_.commands.empty() || out_.commands.back().image != image) {
        out_.commands.push_back(
            UiDrawCommand{image, static_cast<uint32_t>(out_.vertices.size()), 0});
    }
    out_.vertices.insert(out_.vertices.end(), clipped_.begin(), clipped_.end());
    out_.commands.back().vertexCount += static_cast<uint32_t>(clipped_.size());
}

void UiPainter::image(const UiNode& node, const Image& img, Vec4 tint, const Sprite* override) {
    const Vec4 color = img.color * tint;
    if (color.w <= 0) return;
    const Sprite* s = override ? override : img.sprite.get();
    const UiImageData* pic = s ? &s->image() : nullptr;
    const std::vector<Vec2> poly = fillPolygon(static_cast<int>(img.fillMethod), img.fillOrigin,
                                               img.fillClockwise, img.fillAmount());
    // A fan of n points makes n - 2 triangles; an empty polygon makes none.
    for (size_t i = 2; i < poly.size(); ++i) {
        triangle(pic, vertex(node, poly[0], color), vertex(node, poly[i - 1], color),
                 vertex(node, poly[i], color));
    }
}

void UiPainter::frame(const UiNode& node, float widthPx, Vec4 color) {
    if (!(node.pxPerUnit > 0) || color.w <= 0) return;
    const Vec2 size = node.rectMax - node.rectMin;
    if (!(size.x > 0) || !(size.y > 0)) return;
    // The frame's width in fractions of the rectangle, for each axis.
    const Vec2 w = Vec2(widthPx / node.pxPerUnit) / size;
    auto quad = [&](Vec2 a, Vec2 b) {
        const UiVertex p0 = vertex(node, a, color), p1 = vertex(node, Vec2(b.x, a.y), color);
        const UiVertex p2 = vertex(node, b, color), p3 = vertex(node, Vec2(a.x, b.y), color);
        triangle(nullptr, p0, p1, p2);
        triangle(nullptr, p0, p2, p3);
    };
    // The bars lie outside the rectangle. Bottom and top take the corners and the sides stop short
    // of them, so no part is painted twice.
    quad(Vec2(-w.x, -w.y), Vec2(1 + w.x, 0));     // bottom
    quad(Vec2(-w.x, 1), Vec2(1 + w.x, 1 + w.y));  // top
    quad(Vec2(-w.x, 0), Vec2(0, 1));              // left
    quad(Vec2(1, 0), Vec2(1 + w.x, 1));           // right
}

void UiPainter::text(const UiNode& node, const Text& text, Font& font) {
    if (text.text.empty() || text.color.w <= 0 || !(node.pxPerUnit > 0)) return;
    const float ppu = node.pxPerUnit;
    // The text is laid out at its size in window pixels; the corners are divided by the same
    // factor below, so that the node's transform can scale and turn them.
    const Vec2 sizePx = (node.rectMax - node.rectMin) * ppu;
    const TextLayout& lay = text.layout(sizePx, ppu);
    const UiImageData* atlas = &font.atlas();
    const Vec2 atlasSize(atlas->width, atlas->height);
    // Layout pixels run down from the rectangle's top-left corner.
    const Vec2 topLeft(node.rectMin.x, node.rectMax.y);
    auto at = [&](Vec2 px, Vec2 atlasPx) {
        // At 2 pixels per unit, layout pixel (10, 6) lies 5 units right of the top-left corner and
        // 3 below it.
        const Vec2 local = topLeft + Vec2(px.x, -px.y) / ppu;
        return UiVertex{node.toScreen.apply(local), atlasPx / atlasSize, text.color};
    };
    for (const TextLayout::Quad& q : lay.quads) {
        const UiVertex tl = at(q.min, q.atlasMin);
        const UiVertex tr = at(Vec2(q.max.x, q.min.y), Vec2(q.atlasMax.x, q.atlasMin.y));
        const UiVertex br = at(q.max, q.atlasMax);
        const UiVertex bl = at(Vec2(q.min.x, q.max.y), Vec2(q.atlasMin.x, q.atlasMax.y));
        triangle(atlas, tl, tr, br);
        triangle(atlas, tl, br, bl);
    }
}

}  // namespace sb
