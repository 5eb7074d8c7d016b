#pragma once

#include <vector>

#include "platform/render/RenderQueue.h"

namespace sb {

// A rectangle of the picture in whole pixels, rows counted from the bottom as GL counts them;
// x1 and y1 are one past the last column and row.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int area() const { return (x1 - x0) * (y1 - y0); }
};

// Where the sky can still show once the opaque meshes are drawn: the picture less what big
// opaque boxes and planes surely cover, worked out in columns of kStripWidth pixels. The sky
// pass is drawn only there. A software driver pays for every pixel a full-screen sky tests
// against the depth it finds there, and in a street the ground, the water and the near
// buildings cover most of the picture.
//
// Only boxes (the cube mesh) and planes seen from their front, each entirely or in part
// between the near and the far plane, count as covers; anything else is taken to leave the
// sky showing. Every cover is kept a pixel inside its outline, and short of the far plane by
// a little depth, so that the driver's rounding never leaves a sky pixel undrawn.
class SkyCover {
  public:
    static constexpr int kStripWidth = 32;

    // The rectangles left for the sky in the frame the queue holds: none without a camera;
    // the whole picture (in its columns) where nothing covers.
    void build(const FrameView& view, const std::vector<InstanceData>& instances,
               const std::vector<DrawBatch>& batches);
    const std::vector<PixelRect>& rects() const { return rects_; }
    // The pixels the rectangles hold.
    int pixels() const { return pixels_; }

  private:
    struct Rows {
        int from, to;  // rows [from, to) of a column
    };
    void cover(const Vec4* corners, int cornerCount, const int (*edges)[2], int edgeCount,
               int width, int height);

    std::vector<std::vector<Rows>> covered_;  // per column of the picture
    std::vector<PixelRect> rects_;
    int pixels_ = 0;
};

}  // namespace sb
