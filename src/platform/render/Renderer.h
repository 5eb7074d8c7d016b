#pragma once

#include <functional>
#include <memory>

#include "platform/core/World.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/RenderStats.h"

namespace sb {

// Draws the main camera's view of the world at the render step of each frame, with the UI's
// draw list on top. The device decides where the picture goes (a window, or nowhere).
//
//   world.addSystem<Renderer>(window.device());                      // windowed, offscreen
//   world.addSystem<Renderer>(std::make_unique<NullRenderDevice>());  // headless
class Renderer : public WorldSystem {
  public:
    explicit Renderer(RenderDevice& device) : device_(&device) {}
    explicit Renderer(std::unique_ptr<RenderDevice> device)
        : owned_(std::move(device)), device_(owned_.get()) {}

    void onRender(World& world) override;

    // Where the UI's draw list comes from each frame (null: no UI this frame). Without one, the
    // world's UI service builds it for the device's size, when the world has one.
    void setUiSource(std::function<const UiDrawList*()> source) { uiSource_ = std::move(source); }

    RenderDevice& device() const { return *device_; }
    const RenderStats& stats() const { return stats_; }
    const RenderQueue& queue() const { return queue_; }

  private:
    std::unique_ptr<RenderDevice> owned_;
    RenderDevice* device_;
    std::function<const UiDrawList*()> uiSource_;
    UiDrawList ui_;
    RenderQueue queue_;
    RenderStats stats_;
};

}  // namespace sb
