/*
 * Keeps one GL texture per picture address, uploading on demand and deleting those left idle. init
 * has to run first: until then the size limit is 0, so textureFor refuses every picture and
 * returns 0 for white. textureFor stamps entries with the frame counter that endFrame advances and
 * measures their age against.
 */
#include "platform/render/GlTextureCache.h"

#include "platform/render/Gl.h"

namespace sb {
namespace {

// Frames a picture may go undrawn before its texture is deleted.
constexpr uint64_t kKeepFrames = 300;

// A 2x3 picture needs at least 24 bytes of pixels; spare bytes at the end are accepted.
bool usable(const UiImageData& image, int maxSize) {
    return image.width > 0 && image.height > 0 && image.width <= maxSize &&
           image.height <= maxSize &&
           image.rgba.size() >= static_cast<size_t>(image.width) * image.height * 4;
}

}  // namespace

void GlTextureCache::init() {
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GlTextureCache::~GlTextureCache() {
    for (auto& [image, t] : textures_)
        glDeleteTextures(1, &t.id);
    if (white_) glDeleteTextures(1, &white_);
}

unsigned GlTextureCache::textureFor(const UiImageData* image) {
    if (!image || !usable(*image, maxTextureSize_)) return white_;
    // A picture seen for the first time gets an entry with id 0 here, which fails the check below
    // and so leads to an upload.
    Texture& t = textures_[image];
    t.lastUsed = frame_;
    if (t.id && t.version == image->version && t.width == image->width && t.height == image->height)
        return t.id;
    if (!t.id) glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image->rgba.data());
    // Only level 0 is uploaded, and GL's default minification filter expects mipmaps, so it has to
    // be replaced.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.version = image->version;
    t.width = image->width;
    t.height = image->height;
    return t.id;
}

void GlTextureCache::endFrame() {
    ++frame_;
    // Sweeping every 60 frames delays deletion a little: a texture last used in frame 10 is past
    // its 300 frames at 311 but goes at 360.
    if (frame_ % 60 != 0) return;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace sb
