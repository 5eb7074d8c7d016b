#pragma once

#include <vector>

#include "platform/render/RenderQueue.h"
#include "platform/ui/UiDrawList.h"

namespace sb {

// Where frames go: the GPU behind a window, or nothing at all for headless runs. Both issue
// the same draw calls for the same frame, so statistics read alike with and without a window.
class RenderDevice {
  public:
    virtual ~RenderDevice() = default;

    // Size of the picture in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Draws the sky, the queue's batches and then the UI on top. Returns the draw calls made.
    virtual int drawFrame(const RenderQueue& queue, const UiDrawList* ui) = 0;

    // The UI commands worth a draw call: ranges clipped to the vertices that exist, whole
    // triangles only, empty ones dropped, and neighbours that share an image and follow each
    // other in the vertex list joined into one.
    static void prepareUi(const UiDrawList& ui, std::vector<UiDrawCommand>& out);
    // Leaves out of the prepared commands what the UI itself hides: an opaque flat-colour
    // rectangle over the whole picture (a loading panel) hides the scene and everything drawn
    // before it, and the commands then start at that rectangle. True when it did (the scene
    // is not to be drawn). Drawing what nobody sees cost a software driver the whole city
    // under its loading panel.
    static bool dropHiddenUi(const UiDrawList& ui, int width, int height,
                             std::vector<UiDrawCommand>& prepared);
    // Opaque batches go to the driver in draws of about this many triangles, each handed over
    // as soon as it is issued: a software driver starts drawing only what it has been handed,
    // and its threads then draw the first pieces while the rest is still being issued (handed
    // over at the end, the city's frame kept them idle for the third of it it took to issue).
    static constexpr uint32_t kTrianglesPerPiece = 8192;
    // The instances in each draw of the batch: for an opaque one, as many as make about
    // kTrianglesPerPiece triangles (at least one); a blended one is drawn whole.
    static uint32_t instancesPerDraw(const DrawBatch& batch);
    // The draw calls a frame costs: a sky pass unless the sky is flat, one per piece of a mesh
    // batch and one per sprite run (none of these when the UI hides the scene), and one per
    // prepared UI command.
    static int drawCallsFor(const RenderQueue& queue, const std::vector<UiDrawCommand>& ui,
                            bool sceneHidden = false);
};

}  // namespace sb
