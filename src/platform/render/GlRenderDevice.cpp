/*
 * Draws a frame from a render queue and an optional UI list, either into a framebuffer of its own
 * or into the window's back buffer. init builds programs, vertex arrays and the render target
 * once; drawFrame then uploads the instances into one shared buffer and issues opaque batches,
 * sky, sprites, blended batches and UI in that order. The scene passes share GL state, so each
 * sets the depth, cull and blend modes it relies on. The same context has to be current from
 * creation to destruction.
 */
#include "platform/render/GlRenderDevice.h"

#include <algorithm>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/Gl.h"
#include "platform/render/GlShaders.h"

namespace sb {

std::unique_ptr<GlRenderDevice> GlRenderDevice::create(bool gles, int width, int height,
                                                       std::string& error, bool intoWindow) {
    std::unique_ptr<GlRenderDevice> device(new GlRenderDevice());
    // Set before init, which ends in resize, and resize reads it to decide whether to make a
    // framebuffer. If init fails, the unique_ptr destroys the half-built device.
    device->intoWindow_ = intoWindow;
    if (!device->init(gles, width, height, error)) return nullptr;
    return device;
}

// Packs the choice into 0 to 5, with fog as the low bit. Lit, smooth and fogged gives 1 * 2 + 1 =
// 3; lit, flat and without fog gives 2 * 2 + 0 = 4; unlit gives 0 or 1 whatever flatFaces says.
// Building, uniform upload and drawing all use it, so they agree on the slot.
int GlRenderDevice::meshProgramIndex(bool lit, bool fog, bool flatFaces) {
    // Unlit, a smooth mesh is drawn as a flat one: no normal is looked at.
    const int light = !lit ? 0 : flatFaces ? 2 : 1;
    return light * 2 + (fog ? 1 : 0);
}

bool GlRenderDevice::init(bool gles, int width, int height, std::string& error) {
    for (int lit = 0; lit < 2; ++lit) {
        for (int flat = 0; flat < 2; ++flat) {
            for (int fog = 0; fog < 2; ++fog) {
                MeshProgram& p = meshPrograms_[static_cast<size_t>(
                    meshProgramIndex(lit != 0, fog != 0, flat != 0))];
                if (p.program.id()) continue;  // unlit: one program for flat and smooth
                if (!p.program.build("mesh", shaders::kMeshVertex, shaders::kMeshFragment, gles,
                                     error, shaders::meshDefines(lit != 0, fog != 0, flat != 0)))
                    return false;
                // A variant that does not use one of these uniforms gets -1 for it, which lets
                // setMeshUniforms treat all variants alike.
                p.viewProjection = p.program.uniform("uViewProjection");
                p.cameraPosition = p.program.uniform("uCameraPosition");
                p.lightDirection = p.program.uniform("uLightDirection");
                p.lightColor = p.program.uniform("uLightColor");
                p.ambient = p.program.uniform("uAmbient");
                p.fogColor = p.program.uniform("uFogColor");
                p.fogRange = p.program.uniform("uFogRange");
            }
        }
    }
    if (!skyProgram_.build("sky", shaders::kSkyVertex, shaders::kSkyFragment, gles, error) ||
        !spriteProgram_.build("sprite", shaders::kSpriteVertex, shaders::kUiFragment, gles,
                              error) ||
        !ui_.init(gles, error))
        return false;
    textures_.init();
    spriteViewProjection_ = spriteProgram_.uniform("uViewProjection");
    // glUniform1i writes to the program in use, hence the use() first. The sampler setting stays
    // with the program, so naming texture unit 0 once is enough; drawSprites binds its images to
    // that unit.
    spriteProgram_.use();
    glUniform1i(spriteProgram_.uniform("uImage"), 0);
    glGenVertexArrays(1, &spriteVao_);
    glGenBuffers(1, &spriteVbo_);
    // The vertex array remembers the layout and the buffer each attribute reads. drawSprites can
    // therefore refill spriteVbo_ every frame without describing the attributes again.
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    {
        const auto stride = static_cast<GLsizei>(sizeof(SpriteVertex));
        glEnableVertexAttribArray(shaders::kUiPosition);
        glVertexAttribPointer(shaders::kUiPosition, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(SpriteVertex, position)));
        glEnableVertexAttribArray(shaders::kUiUv);
        glVertexAttribPointer(shaders::kUiUv, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
        glEnableVertexAttribArray(shaders::kUiColor);
        glVertexAttribPointer(shaders::kUiColor, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
    }
    glBindVertexArray(0);
    // Filled by position: the order has to match the fields of skyLoc_, which are all ints, so a
    // swapped pair would still compile.
    skyLoc_ = {skyProgram_.uniform("uViewport"), skyProgram_.uniform("uSkyFromPixel"),
               skyProgram_.uniform("uSkyTop"), skyProgram_.uniform("uSkyHorizon"),
               skyProgram_.uniform("uSkyGround")};
    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &skyVbo_);
    glBindVertexArray(skyVao_);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    glEnableVertexAttribArray(0);
    // Tightly packed 2D pixel corners, as drawSky writes them; this pass has just the one
    // attribute.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vec2), nullptr);
    glBindVertexArray(0);

    glGenBuffers(1, &instanceBuffer_);
    // Each mesh's detail levels sit side by side. With 3 levels, slot 7 would be mesh 7 / 3 = 2 at
    // detail 7 % 3 = 1. drawBatches computes the same slot from the other direction, so the two
    // formulas must change together.
    for (size_t i = 0; i < meshes_.size(); ++i) {
        const MeshData& data = primitiveMeshData(static_cast<PrimitiveMesh>(i / kMeshDetailLevels),
                                                 static_cast<int>(i % kMeshDetailLevels));
        MeshBuffers& m = meshes_[i];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        // The index buffer binding belongs to the vertex array bound at the time, so m.vao must
        // still be bound here; drawBatches then gets the indices by binding the vertex array
        // alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
        glEnableVertexAttribArray(shaders::kPosition);
        glVertexAttribPointer(shaders::kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(shaders::kNormal);
        glVertexAttribPointer(shaders::kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        // The instance attributes must occupy consecutive slots from kRow0 to kEmission for this
        // loop to reach them. A divisor of 1 advances them once an instance rather than once a
        // vertex. Their pointers are left to drawBatches, since the offset changes with each draw.
        for (unsigned a = shaders::kRow0; a <= shaders::kEmission; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        m.indexCount = static_cast<int>(data.indices.size());
        // Decided once from the mesh data; drawBatches uses it to pick the cheaper lighting by
        // face.
        m.flatFaces = hasFlatFaces(data);
    }
    glBindVertexArray(0);

    if (!resize(width, height)) {
        error = "the driver refused a " + std::to_string(width) + "x" + std::to_string(height) +
                " framebuffer";
        return false;
    }
    // GL keeps errors until they are asked for, so one check at the end covers the buffer and
    // vertex array calls above.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "GL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    return true;
}

// Also runs after an init that stopped part way: names never generated are still 0, and GL ignores
// 0 in these delete calls. The context must still be current, for the member programs destroyed
// afterwards as well.
GlRenderDevice::~GlRenderDevice() {
    for (MeshBuffers& m : meshes_) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        glDeleteVertexArrays(1, &m.vao);
    }
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteBuffers(1, &spriteVbo_);
    glDeleteVertexArrays(1, &spriteVao_);
    glDeleteBuffers(1, &skyVbo_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteRenderbuffers(1, &colorRb_);
    glDeleteRenderbuffers(1, &depthRb_);
    glDeleteFramebuffers(1, &fbo_);
}

// Makes the replacement completely before letting go of the old framebuffer, so a refusal leaves
// the device drawing at its previous size. Sizes below 1 are raised to 1, so a 0x0 window still
// gives a valid target and no division by zero in drawSky.
bool GlRenderDevice::resize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (intoWindow_) {
        // The window system sizes the window's buffers with the window. A new size starts
        // black, as a new framebuffer of ours would (the window swapped the last frame out).
        if (width != width_ || height != height_) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, width, height);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        width_ = width;
        height_ = height;
        return true;
    }
    // An unchanged size keeps the framebuffer and with it the last frame, which can still be read
    // or copied.
    if (fbo_ && width == width_ && height == height_) return true;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // Checked up front, because asking for more storage than this raises a GL error that a later
    // glGetError would pick up.
    if (width > maxSize || height > maxSize) return false;

    GLuint fbo = 0, color = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) {
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &color);
        glDeleteRenderbuffers(1, &depth);
        // Binds the surviving framebuffer again, or the default one (0) if the very first resize
        // failed.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        return false;
    }
    // New storage has undefined contents, so it is cleared in case it is shown or read before the
    // first drawFrame.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // On the first call these names are 0 and the deletes do nothing.
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &colorRb_);
    glDeleteRenderbuffers(1, &depthRb_);
    fbo_ = fbo;
    colorRb_ = color;
    depthRb_ = depth;
    width_ = width;
    height_ = height;
    return true;
}

// Returns the number of draw calls, with the sky counted as one. Without a camera the scene passes
// are skipped and the UI goes over black.
int GlRenderDevice::drawFrame(const RenderQueue& queue, const UiDrawList* ui) {
    // Must come before anything touches the framebuffer: the hook may still have to show the
    // previous frame, which the clear below would wipe out.
    if (beforeDraw_) beforeDraw_();
    const FrameView& view = queue.view();
    glBindFramebuffer(GL_FRAMEBUFFER, intoWindow_ ? 0 : fbo_);
    glViewport(0, 0, width_, height_);
    // glClear leaves depth alone while depth writes are off, so they are switched on first.
    glDepthMask(GL_TRUE);
    // The horizon colour does duty as the whole sky when skyIsFlat() holds, as no sky pass runs
    // then.
    Vec3 clear = view.hasCamera ? view.skyHorizon : Vec3(0);
    glClearColor(clear.x, clear.y, clear.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The UI is prepared ahead of the scene although it is drawn last: if it hides the scene
    // entirely, the upload and all scene passes are saved.
    uiCommands_.clear();
    bool sceneHidden = false;
    if (ui) {
        prepareUi(*ui, uiCommands_);
        sceneHidden = dropHiddenUi(*ui, width_, height_, uiCommands_);
    }
    int calls = 0;
    skyPixels_ = 0;
    if (view.hasCamera && !sceneHidden) {
        // Both drawBatches passes read this one buffer and the uniforms set along with it, so it
        // comes before either.
        uploadInstances(queue);
        // Opaque surfaces first; the sky behind them, only where they left the far plane
        // untouched (a city street leaves a strip of it: shading the whole screen first cost
        // the software driver a full-screen pass); then what blends with them, sprites
        // before blended meshes. The sky pass counts as one call even when the meshes left
        // it nothing, as the headless count has it.
        calls += drawBatches(queue, false);
        if (!view.skyIsFlat()) {
            drawSky(queue);
            ++calls;
        }
        calls += drawSprites(queue);
        calls += drawBatches(queue, true);
    }
    if (ui) {
        // The scene is the bulk of the frame: let the driver draw it while the UI is issued.
        if (calls > 0) glFlush();
        calls += ui_.draw(*ui, uiCommands_, width_, height_, textures_);
    }
    // Comes after the sprites and the UI, the two users of the texture cache in a frame.
    textures_.endFrame();
    // The blended passes turn depth writes off. With them left off, the depth clear in resize
    // would have no effect.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CCW);
    return calls;
}

// Draws the sky as rectangles in pixel coordinates, either those cover_ reports or one over the
// full picture. It relies on the opaque batches having filled the depth buffer already.
void GlRenderDevice::drawSky(const RenderQueue& queue) {
    const FrameView& view = queue.view();
    skyVertices_.clear();
    auto rect = [&](const PixelRect& r) {
        const Vec2 a(static_cast<float>(r.x0), static_cast<float>(r.y0));
        const Vec2 b(static_cast<float>(r.x1), static_cast<float>(r.y1));
        // Two triangles sharing the diagonal from a to b. A rectangle from (0, 0) to (4, 2)
        // becomes (0,0) (4,0) (4,2) and (0,0) (4,2) (0,2). Culling is off below, so their winding
        // does not matter.
        skyVertices_.insert(skyVertices_.end(), {a, {b.x, a.y}, b, a, b, {a.x, b.y}});
        skyPixels_ += r.area();
    };
    if (skyCover_) {
        cover_.build(view, queue.instances(), queue.batches());
        for (const PixelRect& r : cover_.rects())
            rect(r);
    } else {
        rect({0, 0, width_, height_});
    }
    // Nothing is left to shade; drawFrame still counts the pass.
    if (skyVertices_.empty()) return;

    // At the far plane, where the clear left the depth: LEQUAL passes exactly there.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The sky is only tested against depth, never written, so the sprites and blended meshes that
    // follow see the opaque depths unchanged.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    skyProgram_.use();
    // A pixel's centre (x, y) to its view direction: to the viewport's -1..1, then through
    // the camera's basis.
    const glm::mat3 toViewport(Vec3(2.0f / static_cast<float>(width_), 0, 0),
                               Vec3(0, 2.0f / static_cast<float>(height_), 0), Vec3(-1, -1, 1));
    const glm::mat3 fromPixel = view.skyBasis * toViewport;
    glUniform2f(skyLoc_.viewport, static_cast<float>(width_), static_cast<float>(height_));
    glUniformMatrix3fv(skyLoc_.fromPixel, 1, GL_FALSE, glm::value_ptr(fromPixel));
    glUniform3fv(skyLoc_.top, 1, glm::value_ptr(view.skyTop));
    glUniform3fv(skyLoc_.horizon, 1, glm::value_ptr(view.skyHorizon));
    glUniform3fv(skyLoc_.ground, 1, glm::value_ptr(view.skyGround));
    glBindVertexArray(skyVao_);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skyVertices_.size() * sizeof(Vec2)),
                 skyVertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(skyVertices_.size()));
    glBindVertexArray(0);
}

// Puts the instances of all batches into one buffer and sets the uniforms of the mesh programs.
// Uniform values stay with their program, so drawBatches only has to switch programs.
void GlRenderDevice::uploadInstances(const RenderQueue& queue) {
    const auto& instances = queue.instances();
    if (instances.empty()) return;
    const size_t bytes = instances.size() * sizeof(InstanceData);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // A fresh store each frame lets the driver keep the previous one in flight.
    instanceCapacity_ = std::max(instanceCapacity_, bytes);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());

    // The variants this frame can use: flat and smooth meshes under its light, with the fog
    // (if it has one) and without.
    const FrameView& view = queue.view();
    // The fogless variants are set even in a foggy view, because batches that the fog does not
    // reach are drawn with them.
    for (const bool fog : {false, true}) {
        if (fog && !view.fog) continue;
        const size_t flat = static_cast<size_t>(meshProgramIndex(view.lit, fog, true));
        const size_t smooth = static_cast<size_t>(meshProgramIndex(view.lit, fog, false));
        setMeshUniforms(meshPrograms_[flat], view);
        // Unlit, both indices are the same program, which needs its uniforms just once.
        if (smooth != flat) setMeshUniforms(meshPrograms_[smooth], view);
    }
}

void GlRenderDevice::setMeshUniforms(const MeshProgram& p, const FrameView& view) {
    // glUniform calls act on the program in use, so it is bound first and stays bound afterwards;
    // drawBatches makes no assumption about which one that is.
    p.program.use();
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glUniform3fv(p.cameraPosition, 1, glm::value_ptr(view.cameraPosition));
    glUniform3fv(p.lightDirection, 1, glm::value_ptr(view.lightDirection));
    glUniform3fv(p.lightColor, 1, glm::value_ptr(view.lightColor));
    glUniform3fv(p.ambient, 1, glm::value_ptr(view.ambient));
    glUniform3fv(p.fogColor, 1, glm::value_ptr(view.fogColor));
    glUniform2f(p.fogRange, view.fogStart, view.fogEnd);
}

// Draws either the opaque or the blended batches in queue order and returns the number of draws.
// One batch may take several draws.
int GlRenderDevice::drawBatches(const RenderQueue& queue, bool blended) {
    int calls = 0;
    const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
    const FrameView& view = queue.view();
    const GlProgram* current = nullptr;
    for (const DrawBatch& b : queue.batches()) {
        if (b.blended != blended) continue;
        const MeshBuffers& m =
            meshes_[static_cast<size_t>(b.mesh) * kMeshDetailLevels + b.detail % kMeshDetailLevels];
        const GlProgram& program =
            meshPrograms_[static_cast<size_t>(
                              meshProgramIndex(view.lit, view.fog && (b.fogged || !fogOnlyInReach_),
                                               m.flatFaces && faceLighting_))]
                .program;
        if (&program != current) {
            program.use();
            current = &program;
        }
        // State is set at the first draw of the pass, so a pass without matching batches changes
        // nothing. The array buffer binding is not part of a vertex array, so it holds while the
        // loop changes meshes.
        if (calls == 0) {
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            if (blended) {
                glEnable(GL_BLEND);
                // Colour blends by source alpha, but alpha itself uses a factor of one. Drawing
                // alpha 0.25 over an opaque pixel gives 0.25 + 1 * 0.75 = 1, so the target stays
                // opaque; the colour factors would give 0.0625 + 0.75 = 0.8125.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                    GL_ONE_MINUS_SRC_ALPHA);
                // Blended surfaces are hidden by opaque ones in front but do not hide each other.
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
        }
        glBindVertexArray(m.vao);
        // Our front faces wind clockwise on screen; a mirrored instance turns that around.
        glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        const uint32_t piece = instancesPerDraw(b);
        // A limit of 0 means none and must bypass the minimum, since a chunk of 0 would never
        // advance the loop below.
        const uint32_t chunk = maxInstancesPerDraw_ ? std::min(maxInstancesPerDraw_, piece) : piece;
        // A batch of 250 with a chunk of 100 goes out as 100, 100 and 50 instances, starting at
        // b.first, b.first + 100 and b.first + 200.
        for (uint32_t done = 0; done < b.count; done += chunk) {
            // The byte offset of the first instance in this draw. The attribute pointers are moved
            // there each time because the draw call itself has no parameter for a starting
            // instance.
            size_t base = (b.first + done) * sizeof(InstanceData);
            auto attr = [&](unsigned slot, size_t offset) {
                glVertexAttribPointer(slot, 4, GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<void*>(base + offset));
            };
            attr(shaders::kRow0, offsetof(InstanceData, row0));
            attr(shaders::kRow1, offsetof(InstanceData, row1));
            attr(shaders::kRow2, offsetof(InstanceData, row2));
            attr(shaders::kColor, offsetof(InstanceData, color));
            attr(shaders::kEmission, offsetof(InstanceData, emission));
            // The null pointer is offset 0 in the index buffer recorded in m.vao; the type matches
            // the uint16_t indices uploaded in init.
            glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                    static_cast<GLsizei>(std::min(chunk, b.count - done)));
            // Hands over each opaque draw at once, so the driver can work on it while the next is
            // being issued.
            if (!blended) glFlush();
            ++calls;
        }
    }
    glBindVertexArray(0);
    return calls;
}

// Uploads the vertices of all runs together, then makes one draw a run, each with its own image.
// Runs keep the queue's order, which matters because they blend and write no depth.
int GlRenderDevice::drawSprites(const RenderQueue& queue) {
    const auto& vertices = queue.spriteVertices();
    if (queue.spriteRuns().empty()) return 0;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);  // seen from either side
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    spriteProgram_.use();
    glUniformMatrix4fv(spriteViewProjection_, 1, GL_FALSE,
                       glm::value_ptr(queue.view().viewProjection));
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(SpriteVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    // The unit that uImage was pointed at in init.
    glActiveTexture(GL_TEXTURE0);
    for (const SpriteRun& run : queue.spriteRuns()) {
        glBindTexture(GL_TEXTURE_2D, textures_.textureFor(run.image));
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.firstVertex),
                     static_cast<GLsizei>(run.vertexCount));
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    return static_cast<int>(queue.spriteRuns().size());
}

void GlRenderDevice::finish() const {
    glFinish();
}

// Stretches or shrinks the frame if the window's size differs from the framebuffer's; with equal
// sizes it is a plain copy. Only colour is copied.
void GlRenderDevice::blitToWindow(int windowWidth, int windowHeight) {
    if (intoWindow_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    // Binds both the read and the draw target back to our framebuffer, so later GL calls do not
    // land in the window.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

// Reads RGBA, a format and type that ES 3.0 accepts for these colour buffers, then drops the
// alpha. On failure rgb is left as it was, though width and height are already set.
bool GlRenderDevice::readPixels(std::vector<uint8_t>& rgb, int& width, int& height) const {
    width = width_;
    height = height_;
    std::vector<uint8_t> rgba(static_cast<size_t>(width_) * height_ * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, intoWindow_ ? 0 : fbo_);
    // GL_BACK names a buffer of the window's framebuffer only; our own is read from its colour
    // attachment.
    if (intoWindow_) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL's rows run bottom to top.
    rgb.resize(static_cast<size_t>(width_) * height_ * 3);
    for (int y = 0; y < height_; ++y) {
        // Takes source rows from the end: at height 3, output row 0 comes from GL row 2 and output
        // row 2 from GL row 0. resize keeps both sizes at 1 or more, so neither buffer is empty.
        const uint8_t* src = &rgba[static_cast<size_t>(height_ - 1 - y) * width_ * 4];
        uint8_t* dst = &rgb[static_cast<size_t>(y) * width_ * 3];
        for (int x = 0; x < width_; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    return true;
}

}  // namespace sb
