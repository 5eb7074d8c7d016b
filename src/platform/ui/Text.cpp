/*
 * Lays out a label's string for a given rectangle and keeps the result, so that repeated calls
 * with unchanged inputs cost only a key comparison. The work itself is done by TextLayout::build
 * with the default font; the reflected fields registered below feed both the key and the
 * parameters.
 */
#include "platform/ui/Text.h"

#include <algorithm>

#include "platform/core/Reflection.h"
#include "platform/ui/Font.h"

namespace sb {

// The returned reference points at the one cached layout, so a later call with other arguments
// overwrites what an earlier caller still holds.
const TextLayout& Text::layout(Vec2 sizePx, float pxPerUnit) const {
    Font* font = Font::defaultFont();
    if (!font) {
        cache_ = TextLayout{};
        return cache_;
    }
    CacheKey key{text, fontSize, minFontSize, alignment,
                 wrap, sizePx,   pxPerUnit,   font->generation()};
    // Colour is not part of the key because the layout stores none; recolouring a label keeps its
    // quads.
    if (cached_ && key == cacheKey_) return cache_;
    TextLayout::Params p;
    p.sizePx = sizePx;
    p.pxPerUnit = pxPerUnit;
    p.fontSize = fontSize;
    p.minFontSize = minFontSize;
    p.wrap = wrap;
    // The nine alignments are numbered row by row, three to a row: MiddleRight is 5, giving
    // horizontal 5 % 3 = 2 and vertical 5 / 3 = 1.
    const int a = std::clamp(static_cast<int>(alignment), 0, 8);
    p.horizontal = a % 3;
    p.vertical = a / 3;
    cache_ = TextLayout::build(*font, text, p);
    // Baking may have grown the atlas; the key records the generation the quads belong to.
    key.atlasGeneration = font->generation();
    cacheKey_ = std::move(key);
    cached_ = true;
    return cache_;
}

SB_REFLECT(Text, Behaviour) {
    r.field("text", &Text::text).describe("What the label shows");
    r.field("fontSize", &Text::fontSize).describe("Line height in reference pixels");
    r.field("color", &Text::color).describe("Colour of the text");
    r.field("alignment", &Text::alignment)
        .describe(
            "Where the text sits in its rectangle (UpperLeft, MiddleCenter, LowerRight, ...)");
    r.field("wrap", &Text::wrap).describe("Wrap at spaces to fit the rectangle's width");
    r.field("minFontSize", &Text::minFontSize)
        .describe("Smallest size the text shrinks to when it does not fit");
    r.field("raycastTarget", &Text::raycastTarget)
        .describe("Presses on the label stop here (and go to the button it belongs to, if any)");
}

}  // namespace sb
