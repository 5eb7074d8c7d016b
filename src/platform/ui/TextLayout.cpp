/*
 * Turns UTF-8 text into clipped glyph quads for a rectangle. The bytes become code points, then
 * glyph indices in a parallel array, and lines are index ranges into both. The build tries sizes
 * from the largest down, breaking the lines anew at each, until the block fits or the smallest
 * size is reached. It then places the glyphs of the chosen lines and cuts them to the box.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Font.h"

namespace sb {

std::vector<uint32_t> decodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length; 0 marks a byte that cannot start a sequence,
        // such as a stray continuation byte. For C3 A9 the length is 2, and the payload 3 shifted
        // by six bits and joined with 0x29 gives U+00E9.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c >> 6) != 2) ok = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        static constexpr uint32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80, for example, decodes to 0, which is below the two-byte minimum of 0x80, so it is
        // refused.
        if (ok && (cp < kMinForLength[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            // Moving on by a single byte lets the next one be tried as a new start: E2 41 yields
            // U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

namespace {

struct Line {
    size_t begin = 0, end = 0;  // code point range, trailing spaces excluded
    float width = 0;
};

struct Measure {
    Font& font;
    const std::vector<int>& glyphs;
    int px;
    // Width of the glyphs [b, e) set on one line.
    float width(size_t b, size_t e) const {
        float w = 0;
        for (size_t i = b; i < e; ++i) {
            // Kerning counts only between neighbours inside the range, so the widths of two parts
            // need not add up to the width of the whole. Callers therefore measure from the line's
            // start each time.
            w += font.advance(glyphs[i], px);
            if (i + 1 < e) w += font.kerning(glyphs[i], glyphs[i + 1], px);
        }
        return w;
    }
};

bool isSpace(uint32_t c) {
    return c == ' ' || c == '\t';
}

// Greedy line breaking: words go on the line while they fit; a word wider than a whole line
// is broken between characters.
std::vector<Line> breakLines(const std::vector<uint32_t>& cps, const Measure& m, float maxWidth,
                             bool wrap) {
    std::vector<Line> lines;
    size_t start = 0;
    auto finishLine = [&](size_t b, size_t e) {
        while (e > b && isSpace(cps[e - 1]))
            --e;
        lines.push_back({b, e, m.width(b, e)});
    };
    // Running to i == size() treats the end of the text like a newline. Empty text thus gives one
    // empty line, and "a\n" gives two.
    for (size_t i = 0; i <= cps.size(); ++i) {
        if (i < cps.size() && cps[i] != '\n') continue;
        // [start, i) is one paragraph.
        if (!wrap) {
            finishLine(start, i);
        } else {
            size_t lineStart = start;
            size_t p = start;
            while (p < i) {
                size_t wordEnd = p;
                while (wordEnd < i && isSpace(cps[wordEnd]))
                    ++wordEnd;
                if (wordEnd == i) break;  // only spaces left: they end the line
                while (wordEnd < i && !isSpace(cps[wordEnd]))
                    ++wordEnd;
                // The candidate is measured from the line's start, including the spaces before the
                // word. The first word of a line is let in even when too wide, as a break before
                // it would gain nothing.
                if (m.width(lineStart, wordEnd) <= maxWidth || p == lineStart) {
                    if (m.width(lineStart, wordEnd) > maxWidth) {
                        // One word alone is too wide: break it where it stops fitting.
                        size_t cut = lineStart + 1;
                        // The cut starts one code point past the line's start, so a line takes at
                        // least one character and the loop advances even in a box of zero width.
                        while (cut < wordEnd && m.width(lineStart, cut + 1) <= maxWidth)
                            ++cut;
                        finishLine(lineStart, cut);
                        lineStart = p = cut;
                        continue;
                    }
                    p = wordEnd;
                    continue;
                }
                finishLine(lineStart, p);
                lineStart = p;
                // The spaces at a wrap belong to neither line: "aa bb" broken before "bb" gives
                // the ranges [0, 2) and [3, 5).
                while (lineStart < i && isSpace(cps[lineStart]))
                    ++lineStart;
                p = lineStart;
            }
            finishLine(lineStart, i);
        }
        start = i + 1;
    }
    return lines;
}

}  // namespace

TextLayout TextLayout::build(Font& font, std::string_view utf8, const Params& prm) {
    TextLayout out;
    const std::vector<uint32_t> cps = decodeUtf8(utf8);
    std::vector<int> glyphs(cps.size());
    for (size_t i = 0; i < cps.size(); ++i)
        glyphs[i] = font.glyphIndex(cps[i]);

    const float boxW = std::max(prm.sizePx.x, 0.0f);
    const float boxH = std::max(prm.sizePx.y, 0.0f);
    const float ppu = prm.pxPerUnit > 0 && std::isfinite(prm.pxPerUnit) ? prm.pxPerUnit : 1.0f;
    const int largest = std::max(prm.fontSize, 1);
    // A minimum above the asked size is lowered to it, so the search below starts at or above its
    // end and is sure to stop.
    const int smallest = std::clamp(prm.minFontSize, 1, largest);
    constexpr float kSlack = 0.01f;  // pixels of rounding that still count as fitting

    std::vector<Line> lines;
    int px = 1;
    int size = largest;
    for (;; --size) {
        // Sizes step in reference pixels but are measured in window pixels: at 1.5 pixels per
        // unit, size 14 is set at 21 and size 13 at 20 (19.5 rounded).
        px = std::clamp(static_cast<int>(std::lround(size * ppu)), 1, Font::kMaxPixelSize);
        Measure m{font, glyphs, px};
        lines = breakLines(cps, m, boxW + kSlack, prm.wrap);
        float widest = 0;
        for (const Line& l : lines)
            widest = std::max(widest, l.width);
        // Spacing counts only between lines: with ascent 10, descent 4 and spacing 16, three lines
        // take 14 + 2 * 16 = 46 pixels.
        const float height = font.ascent(px) + font.descent(px) +
                             (static_cast<float>(lines.size()) - 1) * font.lineSpacing(px);
        const bool fits = widest <= boxW + kSlack && height <= boxH + kSlack;
        if (fits || size <= smallest) {
            out.clipped = !fits;
            break;
        }
    }
    out.pixelSize = px;
    out.fontSize = static_cast<float>(size);
    out.lineCount = static_cast<int>(lines.size());

    const float spacing = font.lineSpacing(px);
    const float blockH =
        font.ascent(px) + font.descent(px) + (static_cast<float>(lines.size()) - 1) * spacing;
    float top = 0;
    if (prm.vertical == 1) top = (boxH - blockH) * 0.5f;
    if (prm.vertical == 2) top = boxH - blockH;
    // A block taller than the box keeps its first lines: it is cut at the bottom.
    top = std::max(top, 0.0f);

    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float x = 0;
        if (prm.horizontal == 1) x = (boxW - line.width) * 0.5f;
        if (prm.horizontal == 2) x = boxW - line.width;
        // A line wider than the box would start at a negative x when centred or right-aligned;
        // starting at 0 keeps its beginning visible.
        x = std::max(x, 0.0f);
        const float baseline = std::round(top + font.ascent(px) + static_cast<float>(li) * spacing);
        for (size_t i = line.begin; i < line.end; ++i) {
            const Font::Glyph g = font.glyph(glyphs[i], px);
            // Only the drawn position is rounded. x itself keeps its fraction, so rounding errors
            // do not add up along the line.
            const float penX = std::round(x);
            if (g.inAtlas) {
                Quad q;
                q.min = Vec2(penX + g.x0, baseline + g.y0);
                q.max = Vec2(penX + g.x1, baseline + g.y1);
                q.atlasMin = Vec2(g.atlasX, g.atlasY);
                q.atlasMax = Vec2(g.atlasX + (g.x1 - g.x0), g.atlasY + (g.y1 - g.y0));
                // Cut to the box, taking the same share off the atlas area.
                const Vec2 lo = glm::max(q.min, Vec2(0));
                const Vec2 hi = glm::min(q.max, Vec2(boxW, boxH));
                // This also keeps the divisions below sound, since a non-empty overlap means the
                // quad has a positive width and height.
                if (lo.x < hi.x && lo.y < hi.y) {
                    const Vec2 span = q.max - q.min;
                    const Vec2 aspan = q.atlasMax - q.atlasMin;
                    Quad c;
                    c.min = lo;
                    c.max = hi;
                    // A quad from x = 95 to 105 in a box 100 wide keeps (100 - 95) / 10 = half of
                    // its atlas width.
                    c.atlasMin = q.atlasMin + (lo - q.min) / span * aspan;
                    c.atlasMax = q.atlasMin + (hi - q.min) / span * aspan;
                    // A glyph's picture can reach past the box although the measured line fits, so
                    // this may set the flag after a size was accepted.
                    if (c.min != q.min || c.max != q.max) out.clipped = true;
                    out.quads.push_back(c);
                } else {
                    out.clipped = true;
                }
            }
            // The pen moves on even for a glyph with no picture in the atlas, using the same
            // advance and kerning steps as Measure::width.
            x += g.advance;
            if (i + 1 < line.end) x += font.kerning(glyphs[i], glyphs[i + 1], px);
        }
    }
    return out;
}

}  // namespace sb
