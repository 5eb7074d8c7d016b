/*
 * Draws UI commands as blended triangles from one vertex buffer, refilled on each draw. Two
 * programs share the vertex layout: one samples a picture, the other writes the vertex colour
 * alone. draw walks the commands in their given order, so later ones land on top, and asks the
 * texture cache which program each one needs. init must have succeeded before draw.
 */
#include "platform/render/GlUiPass.h"

#include <cstddef>

#include "platform/render/Gl.h"
#include "platform/render/GlShaders.h"

namespace sb {

bool GlUiPass::init(bool gles, std::string& error) {
    if (!program_.build("ui", shaders::kUiVertex, shaders::kUiFragment, gles, error) ||
        !flat_.build("ui flat", shaders::kUiVertex, shaders::kUiFragment, gles, error,
                     "#define FLAT 1\n"))
        return false;
    screenLoc_ = program_.uniform("uScreen");
    flatScreenLoc_ = flat_.uniform("uScreen");
    program_.use();
    // glUniform1i acts on the program in use, hence the use() just before. The sampler stays on
    // unit 0, which draw makes active.
    glUniform1i(program_.uniform("uImage"), 0);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    // glVertexAttribPointer records the buffer bound at that moment in the vertex array, so vbo_
    // must be bound before the attributes are set up.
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
    return true;
}

GlUiPass::~GlUiPass() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

int GlUiPass::draw(const UiDrawList& ui, const std::vector<UiDrawCommand>& commands, int width,
                   int height, GlTextureCache& textures) {
    // Leaves before any GL state changes; the size check also keeps the vertex shader from
    // dividing by zero.
    if (commands.empty() || width <= 0 || height <= 0) return 0;

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: half-transparent over
    // opaque gives 0.5 + 1 * 0.5 = 1, where weighting by source alpha would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    flat_.use();
    glUniform2f(flatScreenLoc_, static_cast<float>(width), static_cast<float>(height));
    program_.use();
    glUniform2f(screenLoc_, static_cast<float>(width), static_cast<float>(height));
    // Follows which program is in use; program_ was bound last above, so it starts false.
    bool flat = false;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui.vertices.size() * sizeof(UiVertex)),
                 ui.vertices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const UiDrawCommand& cmd : commands) {
        // Flat colour (no picture, or one that cannot be used) skips the texture fetch: a
        // software driver pays for it at every pixel.
        const unsigned texture = textures.textureFor(cmd.image);
        // Switches only when the kind changes: picture, white, white, picture costs two switches.
        if ((texture == textures.white()) != flat) {
            flat = !flat;
            (flat ? flat_ : program_).use();
        }
        // textureFor binds a texture only when it uploads one, so a cached one has to be bound
        // here.
        if (!flat) glBindTexture(GL_TEXTURE_2D, texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(cmd.firstVertex),
                     static_cast<GLsizei>(cmd.vertexCount));
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    return static_cast<int>(commands.size());
}

}  // namespace sb
