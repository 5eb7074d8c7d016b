#include "platform/render/RenderDevice.h"

#include <algorithm>

namespace sb {

void RenderDevice::prepareUi(const UiDrawList& ui, std::vector<UiDrawCommand>& out) {
    out.clear();
    const auto total = static_cast<uint64_t>(ui.vertices.size());
    for (const UiDrawCommand& cmd : ui.commands) {
        uint64_t first = cmd.firstVertex;
        if (first >= total) continue;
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

int RenderDevice::drawCallsFor(const RenderQueue& queue, const std::vector<UiDrawCommand>& ui) {
    int calls = static_cast<int>(queue.batches().size() + queue.spriteRuns().size() + ui.size());
    if (queue.view().hasCamera && !queue.view().skyIsFlat()) ++calls;
    return calls;
}

}  // namespace sb
