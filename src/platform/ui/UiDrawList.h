#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace sb {

// Pixels of a picture the UI draws from: a sprite, or the font atlas. `version` changes
// whenever the pixels do, so a renderer knows to upload them again.
struct UiImageData {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, rows top to bottom
    uint32_t version = 1;
};

struct UiVertex {
    Vec2 position;  // window pixels, origin at the top-left corner
    Vec2 uv;        // 0..1 over the image, v down
    Vec4 color;     // multiplies the image (or is the colour itself without one)
};

// A run of triangles drawn with one image (or flat colour when `image` is null).
struct UiDrawCommand {
    const UiImageData* image = nullptr;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;  // a multiple of 3
};

// What the UI hands the renderer each frame, in drawing order (back to front).
struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<UiDrawCommand> commands;

    void clear() {
        vertices.clear();
        commands.clear();
    }
};

}  // namespace sb
