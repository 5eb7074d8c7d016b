#pragma once

#include "platform/render/RenderDevice.h"

namespace sb {

// Draws nothing, for headless runs; it still reports the draw calls a window would make, so
// the batching can be watched without a GPU.
class NullRenderDevice : public RenderDevice {
  public:
    explicit NullRenderDevice(int width = 1280, int height = 720);

    int width() const override { return width_; }
    int height() const override { return height_; }
    void resize(int width, int height);
    int drawFrame(const RenderQueue& queue, const UiDrawList* ui) override;

  private:
    int width_;
    int height_;
    std::vector<UiDrawCommand> ui_;
};

}  // namespace sb
