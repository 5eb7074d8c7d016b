#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/GlProgram.h"
#include "platform/render/GlTextureCache.h"
#include "platform/render/GlUiPass.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/SkyCover.h"

namespace sb {

// Draws with the current GL context (3.3 core or ES 3.0) into a framebuffer of its own, which
// present() copies to the window, or, for a window that is shown, straight into the window's
// back buffer. Our own framebuffer keeps the last frame whatever the window system does with
// its buffers after a swap; drawing into the window saves a full-screen copy each frame.
class GlRenderDevice : public RenderDevice {
  public:
    // Needs a current context. Null, with the reason in `error`, if the programs or the
    // framebuffer cannot be made. `intoWindow`: draw into the context's own (double-buffered,
    // depth-buffered) window framebuffer instead of one of ours.
    static std::unique_ptr<GlRenderDevice> create(bool gles, int width, int height,
                                                  std::string& error, bool intoWindow = false);
    bool drawsIntoWindow() const { return intoWindow_; }
    ~GlRenderDevice() override;

    int width() const override { return width_; }
    int height() const override { return height_; }
    // Sizes the framebuffer (drawing into the window: the size the window's has); false if the
    // driver refuses it (the old one stays).
    bool resize(int width, int height);
    int drawFrame(const RenderQueue& queue, const UiDrawList* ui) override;
    // Runs at the start of each drawFrame, before the framebuffer is drawn over (the window
    // shows the frame it was handed then).
    void setBeforeDraw(std::function<void()> fn) { beforeDraw_ = std::move(fn); }

    // Copies the last frame to the window's own framebuffer (of the given size); nothing to do
    // when it was drawn there.
    void blitToWindow(int windowWidth, int windowHeight);
    // The last frame, rows top to bottom, 3 bytes a pixel. Drawing into the window, that is
    // its back buffer: the window swaps it only as the next frame starts drawing there.
    bool readPixels(std::vector<uint8_t>& rgb, int& width, int& height) const;
    // Waits until the GPU has finished what it was given (for timing).
    void finish() const;

    // Splits batches into draws of at most this many instances (0: no limit). One instance a
    // draw is what the renderer would cost without instancing.
    void setMaxInstancesPerDraw(uint32_t n) { maxInstancesPerDraw_ = n; }
    // Off: flat meshes are lit a pixel at a time too, as smooth ones are (the same picture,
    // at more cost; what lighting once a face is checked against).
    void setFaceLighting(bool on) { faceLighting_ = on; }
    // Off: batches short of the fog are drawn with it too (the same picture, at more cost: a
    // software driver pays for the fog's distance at every pixel; what leaving it out is
    // checked against).
    void setFogOnlyInReach(bool on) { fogOnlyInReach_ = on; }
    // Off: the sky pass covers the whole picture (what leaving out the covered parts is
    // checked against).
    void setSkyCover(bool on) { skyCover_ = on; }
    // The pixels the last frame's sky pass was drawn over (0 without one).
    int skyPixels() const { return skyPixels_; }

  private:
    GlRenderDevice() = default;
    bool init(bool gles, int width, int height, std::string& error);
    void drawSky(const RenderQueue& queue);
    void uploadInstances(const RenderQueue& queue);
    int drawBatches(const RenderQueue& queue, bool blended);
    int drawSprites(const RenderQueue& queue);

    struct MeshBuffers {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        bool flatFaces = false;  // every triangle has one normal at its three corners
    };

    int width_ = 0, height_ = 0;
    bool intoWindow_ = false;
    unsigned fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
    // One variant of the mesh program and where its uniforms are.
    struct MeshProgram {
        GlProgram program;
        int viewProjection = -1, cameraPosition = -1, lightDirection = -1, lightColor = -1,
            ambient = -1, fogColor = -1, fogRange = -1;
    };
    // Unlit, lit a pixel at a time, lit a face at a time; each without and with fog.
    static constexpr int kMeshPrograms = 6;
    static int meshProgramIndex(bool lit, bool fog, bool flatFaces);
    void setMeshUniforms(const MeshProgram& p, const FrameView& view);
    std::array<MeshProgram, kMeshPrograms> meshPrograms_;
    GlProgram skyProgram_, spriteProgram_;
    int spriteViewProjection_ = -1;
    unsigned spriteVao_ = 0, spriteVbo_ = 0;
    struct {
        int viewport, fromPixel, top, horizon, ground;
    } skyLoc_{};
    unsigned skyVao_ = 0, skyVbo_ = 0;
    SkyCover cover_;
    std::vector<Vec2> skyVertices_;
    bool skyCover_ = true;
    int skyPixels_ = 0;
    std::array<MeshBuffers, kPrimitiveMeshCount * kMeshDetailLevels> meshes_{};
    unsigned instanceBuffer_ = 0;
    size_t instanceCapacity_ = 0;
    uint32_t maxInstancesPerDraw_ = 0;
    bool faceLighting_ = true;
    bool fogOnlyInReach_ = true;
    std::function<void()> beforeDraw_;
    std::vector<UiDrawCommand> uiCommands_;  // this frame's, as prepared
    // Declared before the passes that use it, so it is still there while they go.
    GlTextureCache textures_;
    GlUiPass ui_;
};

}  // namespace sb
