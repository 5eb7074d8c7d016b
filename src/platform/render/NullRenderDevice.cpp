/*
 * Works out a frame's draw calls without drawing, passing the UI through prepareUi and then
 * dropHiddenUi before the count.
 */
#include "platform/render/NullRenderDevice.h"

#include <algorithm>

namespace sb {

NullRenderDevice::NullRenderDevice(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {}

void NullRenderDevice::resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

int NullRenderDevice::drawFrame(const RenderQueue& queue, const UiDrawList* ui) {
    // Cleared even when ui is null, so the previous frame's commands are not counted again.
    ui_.clear();
    bool hidden = false;
    if (ui) {
        prepareUi(*ui, ui_);
        hidden = dropHiddenUi(*ui, width_, height_, ui_);
    }
    return drawCallsFor(queue, ui_, hidden);
}

}  // namespace sb
