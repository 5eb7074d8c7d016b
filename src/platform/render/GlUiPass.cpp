#include "platform/render/GlUiPass.h"

#include <cstddef>

#include <epoxy/gl.h>

#include "platform/render/GlShaders.h"
#include "platform/render/RenderDevice.h"

namespace sb {
namespace {

// Frames an image may go undrawn before its texture is deleted.
constexpr uint64_t kTextureKeepFrames = 300;

bool usable(const UiImageData& image, int maxSize) {
    return image.width > 0 && image.height > 0 && image.width <= maxSize &&
           image.height <= maxSize &&
           image.rgba.size() >= static_cast<size_t>(image.width) * image.height * 4;
}

}  // namespace

bool GlUiPass::init(bool gles, std::string& error) {
    if (!program_.build("ui", shaders::kUiVertex, shaders::kUiFragment, gles, error)) return false;
    screenLoc_ = program_.uniform("uScreen");
    program_.use();
    glUniform1i(program_.uniform("uImage"), 0);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glEnableVertexAttribArray(shaders::kUiPosition);
    glVertexAttribPointer(shaders::kUiPosition, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(shaders::kUiUv);
    glVertexAttribPointer(shaders::kUiUv, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(shaders::kUiColor);
    glVertexAttribPointer(shaders::kUiColor, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);

    // Flat-coloured triangles sample this, so one program serves both.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

GlUiPass::~GlUiPass() {
    for (auto& [image, t] : textures_)
        glDeleteTextures(1, &t.id);
    if (white_) glDeleteTextures(1, &white_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

unsigned GlUiPass::textureFor(const UiImageData* image) {
    if (!image || !usable(*image, maxTextureSize_)) return white_;
    Texture& t = textures_[image];
    t.lastUsed = frame_;
    if (t.id && t.version == image->version && t.width == image->width && t.height == image->height)
        return t.id;
    if (!t.id) glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image->rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.version = image->version;
    t.width = image->width;
    t.height = image->height;
    return t.id;
}

void GlUiPass::evictUnused() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > kTextureKeepFrames) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

int GlUiPass::draw(const UiDrawList& ui, int width, int height) {
    ++frame_;
    RenderDevice::prepareUi(ui, commands_);
    if (frame_ % 60 == 0) evictUnused();
    if (commands_.empty() || width <= 0 || height <= 0) return 0;

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    glUniform2f(screenLoc_, static_cast<float>(width), static_cast<float>(height));
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui.vertices.size() * sizeof(UiVertex)),
                 ui.vertices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const UiDrawCommand& cmd : commands_) {
        glBindTexture(GL_TEXTURE_2D, textureFor(cmd.image));
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(cmd.firstVertex),
                     static_cast<GLsizei>(cmd.vertexCount));
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    return static_cast<int>(commands_.size());
}

}  // namespace sb
