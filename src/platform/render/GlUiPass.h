#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/GlProgram.h"
#include "platform/ui/UiDrawList.h"

namespace sb {

// Draws the UI's triangles over the frame, alpha-blended, in window pixels. Keeps one texture
// per image and uploads it again when the image's version changes; textures of images that
// have not been drawn for a while are let go.
class GlUiPass {
  public:
    bool init(bool gles, std::string& error);
    ~GlUiPass();
    // Returns the draw calls made.
    int draw(const UiDrawList& ui, int width, int height);

  private:
    struct Texture {
        unsigned id = 0;
        uint32_t version = 0;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };
    unsigned textureFor(const UiImageData* image);
    void evictUnused();

    GlProgram program_;
    int screenLoc_ = -1;
    unsigned vao_ = 0, vbo_ = 0, white_ = 0;
    int maxTextureSize_ = 0;
    uint64_t frame_ = 0;
    std::unordered_map<const UiImageData*, Texture> textures_;
    std::vector<UiDrawCommand> commands_;
};

}  // namespace sb
