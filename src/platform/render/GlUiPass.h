#pragma once

#include <string>
#include <vector>

#include "platform/render/GlProgram.h"
#include "platform/render/GlTextureCache.h"
#include "platform/ui/UiDrawList.h"

namespace sb {

// Draws the UI's triangles over the frame, alpha-blended, in window pixels.
class GlUiPass {
  public:
    GlUiPass() = default;
    GlUiPass(const GlUiPass&) = delete;
    GlUiPass& operator=(const GlUiPass&) = delete;
    ~GlUiPass();

    bool init(bool gles, std::string& error);
    // Draws the commands (as RenderDevice::prepareUi leaves them) from the list's vertices.
    // Returns the draw calls made.
    int draw(const UiDrawList& ui, const std::vector<UiDrawCommand>& commands, int width,
             int height, GlTextureCache& textures);

  private:
    GlProgram program_;
    GlProgram flat_;  // for commands without a picture
    int screenLoc_ = -1;
    int flatScreenLoc_ = -1;
    unsigned vao_ = 0, vbo_ = 0;
};

}  // namespace sb
