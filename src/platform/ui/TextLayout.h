#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"

namespace sb {

class Font;

// Text placed in a rectangle: one quad per visible glyph, in pixels from the rectangle's
// top-left corner (+y down), already cut to the rectangle, with atlas coordinates in pixels.
struct TextLayout {
    struct Quad {
        Vec2 min, max;            // in the rectangle
        Vec2 atlasMin, atlasMax;  // in the font's atlas
    };
    std::vector<Quad> quads;
    int pixelSize = 0;   // the glyphs' size in pixels
    float fontSize = 0;  // the size used, in reference pixels (below the asked one if shrunk)
    int lineCount = 0;
    bool clipped = false;  // something did not fit even at the smallest size

    struct Params {
        Vec2 sizePx{0};       // the rectangle
        float pxPerUnit = 1;  // window pixels per reference pixel
        int fontSize = 14;    // reference pixels
        int minFontSize = 6;  // reference pixels
        bool wrap = true;
        int horizontal = 0;  // 0 left, 1 centre, 2 right
        int vertical = 0;    // 0 top, 1 middle, 2 bottom
    };
    // Lays `utf8` out; bakes the glyphs it needs into the font's atlas.
    static TextLayout build(Font& font, std::string_view utf8, const Params& params);
};

// Code points of UTF-8 text; each byte of a malformed sequence reads as U+FFFD.
std::vector<uint32_t> decodeUtf8(std::string_view text);

}  // namespace sb
