#include "platform/render/Renderer.h"

namespace sb {

void Renderer::onRender(World& world) {
    queue_.build(world, device_->width(), device_->height());
    const UiDrawList* ui = uiSource_ ? uiSource_() : nullptr;
    stats_.drawCalls = device_->drawFrame(queue_, ui);
    stats_.batches = static_cast<int>(queue_.batches().size());
    stats_.instances = static_cast<int>(queue_.instances().size());
    stats_.culled = queue_.culled();
    ++stats_.frames;
}

}  // namespace sb
