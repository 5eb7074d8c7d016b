/*
 * Plans a frame's draw calls without issuing any. prepareUi turns raw UI commands into merged
 * ranges of whole triangles, dropHiddenUi trims that list in place to start at the last opaque
 * cover, and drawCallsFor counts calls from the queue and the resulting list. The order matters:
 * dropHiddenUi reads vertices by range unchecked, so it relies on prepareUi having clipped against
 * the same draw list.
 */
#include "platform/render/RenderDevice.h"

#include <algorithm>
#include <cmath>

#include "platform/render/PrimitiveMesh.h"

namespace sb {
namespace {

// Whether these two triangles fill a rectangle that holds the whole picture, in one colour
// that lets nothing under it through.
bool coversPicture(const UiVertex* v, int width, int height) {
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (int i = 0; i < 6; ++i) {
        const Vec4& c = v[i].color;
        // Negated so that a NaN alpha fails too.
        if (!(c.w >= 1.0f) || !std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z) ||
            !std::isfinite(c.w) || c != v[0].color)
            return false;
        x0 = std::min(x0, v[i].position.x);
        x1 = std::max(x1, v[i].position.x);
        y0 = std::min(y0, v[i].position.y);
        y1 = std::max(y1, v[i].position.y);
    }
    if (!(x0 <= 0 && y0 <= 0 && x1 >= static_cast<float>(width) &&
          y1 >= static_cast<float>(height)))
        return false;
    // Every corner one of the rectangle's; each triangle three different ones, and the one
    // each leaves out opposite the other's: then they are its two halves.
    int missing[2];
    for (int t = 0; t < 2; ++t) {
        unsigned corners = 0;
        for (int i = 0; i < 3; ++i) {
            const Vec2 p = v[t * 3 + i].position;
            if ((p.x != x0 && p.x != x1) || (p.y != y0 && p.y != y1)) return false;
            // Numbers the corners 0 to 3: bit 0 for the x1 side, bit 1 for the y1 side. A triangle
            // on corners 0, 1 and 2 gives 0b0111, which leaves 8, so corner 3 is missing.
            corners |= 1u << ((p.x == x1 ? 1 : 0) | (p.y == y1 ? 2 : 0));
        }
        const unsigned left = 0xfu & ~corners;
        if (left != 1 && left != 2 && left != 4 && left != 8) return false;
        missing[t] = left == 1 ? 0 : left == 2 ? 1 : left == 4 ? 2 : 3;
    }
    // Opposite corners differ in both bits: 0 ^ 3 and 1 ^ 2 are 3. Missing 0 and 1 gives 1: the
    // triangles overlap and leave a gap.
    return (missing[0] ^ missing[1]) == 3;
}

}  // namespace

void RenderDevice::prepareUi(const UiDrawList& ui, std::vector<UiDrawCommand>& out) {
    out.clear();
    const auto total = static_cast<uint64_t>(ui.vertices.size());
    for (const UiDrawCommand& cmd : ui.commands) {
        uint64_t first = cmd.firstVertex;
        if (first >= total) continue;
        // With first 6, count 10 and 14 vertices, 8 exist and 6 make whole triangles. The test
        // above keeps the subtraction from wrapping.
        uint64_t count = std::min<uint64_t>(cmd.vertexCount, total - first);
        count -= count % 3;
        if (count == 0) continue;
        if (!out.empty() && out.back().image == cmd.image &&
            out.back().firstVertex + out.back().vertexCount == first) {
            out.back().vertexCount += static_cast<uint32_t>(count);
            continue;
        }
        out.push_back({cmd.image, static_cast<uint32_t>(first), static_cast<uint32_t>(count)});
    }
}

bool RenderDevice::dropHiddenUi(const UiDrawList& ui, int width, int height,
                                std::vector<UiDrawCommand>& prepared) {
    // The top-most cover counts: look from the last triangle back.
    for (size_t c = prepared.size(); c-- > 0;) {
        UiDrawCommand& cmd = prepared[c];
        // Flat colour only: a picture's texels may let the scene through.
        if (cmd.image || cmd.vertexCount < 6) continue;
        // Steps by single triangles, so a cover may begin at any of them. With four triangles t is
        // first 2, the last pair.
        for (uint32_t t = cmd.vertexCount / 3 - 1; t-- > 0;) {
            const uint32_t first = cmd.firstVertex + t * 3;
            if (!coversPicture(&ui.vertices[first], width, height)) continue;
            // The count is cut while firstVertex still holds the old start; the erase comes last
            // because it shifts what cmd refers to.
            cmd.vertexCount -= first - cmd.firstVertex;
            cmd.firstVertex = first;
            prepared.erase(prepared.begin(), prepared.begin() + static_cast<std::ptrdiff_t>(c));
            return true;
        }
    }
    return false;
}

uint32_t RenderDevice::instancesPerDraw(const DrawBatch& batch) {
    if (batch.blended) return std::max<uint32_t>(batch.count, 1);
    const auto triangles =
        static_cast<uint32_t>(primitiveMeshData(batch.mesh, batch.detail).indices.size() / 3);
    // A mesh of 12 triangles gives 8192 / 12 = 682 instances; one of more than 8192 goes one
    // instance at a time. Never 0, since drawCallsFor divides by it.
    return std::max<uint32_t>(kTrianglesPerPiece / std::max<uint32_t>(triangles, 1), 1);
}

int RenderDevice::drawCallsFor(const RenderQueue& queue, const std::vector<UiDrawCommand>& ui,
                               bool sceneHidden) {
    if (sceneHidden) return static_cast<int>(ui.size());
    int calls = static_cast<int>(queue.spriteRuns().size() + ui.size());
    for (const DrawBatch& b : queue.batches()) {
        const uint32_t per = instancesPerDraw(b);
        // Rounds up: 1000 instances at 682 a draw take 2 calls.
        calls += static_cast<int>((b.count + per - 1) / per);
    }
    if (queue.view().hasCamera && !queue.view().skyIsFlat()) ++calls;
    return calls;
}

}  // namespace sb
