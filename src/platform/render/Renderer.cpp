/*
 * Turns the world into a queue, draws it with an optional UI list, then records what the frame
 * cost.
 */
#include "platform/render/Renderer.h"

#include "platform/ui/UiSystem.h"

namespace sb {

void Renderer::onRender(World& world) {
    queue_.build(world, device_->width(), device_->height());
    const UiDrawList* ui = nullptr;
    if (uiSource_) {
        // A null from the source stands: the world's UI service is not asked instead.
        ui = uiSource_();
    } else if (world.system<UiSystem>()) {
        buildUiDrawList(world, device_->width(), device_->height(), ui_);
        ui = &ui_;
    }
    stats_.drawCalls = device_->drawFrame(queue_, ui);
    stats_.batches = static_cast<int>(queue_.batches().size());
    stats_.instances = static_cast<int>(queue_.instances().size());
    stats_.culled = queue_.culled();
    ++stats_.frames;
}

}  // namespace sb
