#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/ui/UiDrawList.h"

namespace sb {

// One GL texture per picture, uploaded again when the picture's version changes. Pictures
// not drawn for a while lose their texture. A missing or malformed picture (sizes that do not
// match its pixels, or beyond what the GPU takes) gives a white texture, so it draws as its
// tint colour.
class GlTextureCache {
  public:
    GlTextureCache() = default;
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;
    ~GlTextureCache();

    void init();
    unsigned textureFor(const UiImageData* image);
    // The 1x1 white texture that stands for no picture.
    unsigned white() const { return white_; }
    // Once a frame: lets go of textures that have not been used for a while.
    void endFrame();
    size_t size() const { return textures_.size(); }

  private:
    struct Texture {
        unsigned id = 0;
        uint32_t version = 0;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };
    unsigned white_ = 0;
    int maxTextureSize_ = 0;
    uint64_t frame_ = 0;
    std::unordered_map<const UiImageData*, Texture> textures_;
};

}  // namespace sb
