/*
 * Loads a TrueType font through stb_truetype and bakes its glyphs on demand into one growing RGBA
 * atlas. A request for a glyph looks in the cache first; on a miss it finds room on the current
 * shelf, draws the coverage there and stores the box. When the atlas is full at its largest,
 * pixels, cache and shelf position are all reset together, and the generation number tells users
 * that glyph positions they kept are void.
 */
#include "platform/ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>

#include "platform/core/FileBytes.h"
#include "platform/core/Log.h"
#include "platform/ui/UiImageVersion.h"

namespace sb {

// Keeps the stb_truetype types out of the header. The metrics are unscaled and are multiplied by
// scale() on each use.
struct Font::Impl {
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;  // font units
};

namespace {
// Empty pixels on every side of a glyph, so that filtered sampling at its edge does not pick up a
// neighbour.
constexpr int kPadding = 1;
constexpr int kInitialAtlasHeight = 256;
}  // namespace

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

Font* Font::defaultFont() {
    // The initializer runs once, so a failed load stays null for the rest of the run and is
    // neither tried nor logged again.
    static std::unique_ptr<Font> font = [] {
        std::string error;
        auto f = load(kDefaultPath, error);
        if (!f) logf("ui: no font, text will not be drawn ({})", error);
        return f;
    }();
    return font.get();
}

std::unique_ptr<Font> Font::load(const std::filesystem::path& file, std::string& error) {
    FileBytes read = FileBytes::read(file);
    if (!read) {
        error = read.error;
        return nullptr;
    }
    return fromBytes(std::move(read.bytes), error);
}

std::unique_ptr<Font> Font::fromBytes(std::vector<uint8_t> bytes, std::string& error) {
    // stb_truetype trusts the file's tables, so only accept something that at least carries a
    // font header at offset 0.
    if (bytes.size() < 12 || stbtt_GetFontOffsetForIndex(bytes.data(), 0) != 0) {
        error = "not a TrueType font";
        return nullptr;
    }
    std::unique_ptr<Font> f(new Font());
    // The bytes move in before stbtt_InitFont because the font info keeps a pointer into them;
    // they must stay in place and unchanged as long as the font lives.
    f->bytes_ = std::move(bytes);
    if (!stbtt_InitFont(&f->impl_->info, f->bytes_.data(), 0)) {
        error = "not a TrueType font";
        return nullptr;
    }
    stbtt_GetFontVMetrics(&f->impl_->info, &f->impl_->ascent, &f->impl_->descent,
                          &f->impl_->lineGap);
    // This height is the divisor in stbtt_ScaleForPixelHeight, so zero must not get through.
    if (f->impl_->ascent - f->impl_->descent <= 0) {
        error = "font has no height";
        return nullptr;
    }
    f->clearAtlas(kInitialAtlasHeight);
    return f;
}

int Font::clampPx(int px) {
    return std::clamp(px, 1, kMaxPixelSize);
}

float Font::scale(int px) const {
    // Maps the height from ascent to descent onto px. With ascent 1900, descent -500 and px 24 the
    // scale is 0.01, so ascent() gives 19 and descent() 5; a line gap of 100 makes lineSpacing()
    // 25.
    return stbtt_ScaleForPixelHeight(&impl_->info, static_cast<float>(clampPx(px)));
}

float Font::ascent(int px) const {
    return impl_->ascent * scale(px);
}

float Font::descent(int px) const {
    return -impl_->descent * scale(px);
}

float Font::lineSpacing(int px) const {
    return (impl_->ascent - impl_->descent + impl_->lineGap) * scale(px);
}

int Font::glyphIndex(uint32_t codepoint) const {
    return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint));
}

float Font::advance(int glyph, int px) const {
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, glyph, &adv, &lsb);
    return adv * scale(px);
}

float Font::kerning(int left, int right, int px) const {
    return stbtt_GetGlyphKernAdvance(&impl_->info, left, right) * scale(px);
}

// The returned reference points into the cache and is void once a later call clears the atlas.
const Font::Glyph& Font::glyph(int glyph, int px) {
    px = clampPx(px);
    // The clamped size fits in the low 16 bits, so glyph and size cannot overlap: glyph 36 at 20
    // px gives 36 * 65536 + 20.
    const uint64_t key =
        (static_cast<uint64_t>(static_cast<uint32_t>(glyph)) << 16) | static_cast<uint64_t>(px);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    const float s = scale(px);
    Glyph g;
    g.advance = advance(glyph, px);
    stbtt_GetGlyphBitmapBox(&impl_->info, glyph, s, s, &g.x0, &g.y0, &g.x1, &g.y1);
    const int w = g.x1 - g.x0, h = g.y1 - g.y0;
    if (w > 0 && h > 0 && w + 2 * kPadding <= kAtlasWidth) {
        int x = 0, y = 0;
        if (!place(w, h, x, y)) {
            // Full at its largest: start again empty. Glyphs come back as they are used.
            clearAtlas(kMaxAtlasHeight);
            place(w, h, x, y);
        }
        std::vector<unsigned char> coverage(static_cast<size_t>(w) * h);
        stbtt_MakeGlyphBitmap(&impl_->info, coverage.data(), w, h, w, s, s, glyph);
        for (int row = 0; row < h; ++row) {
            uint8_t* dst = &atlas_.rgba[(static_cast<size_t>(y + row) * atlas_.width + x) * 4];
            // Only alpha is written; the colour stays the white that the atlas was filled with.
            for (int col = 0; col < w; ++col)
                dst[col * 4 + 3] = coverage[static_cast<size_t>(row) * w + col];
        }
        // A new version marks the picture as changed. It also covers a growth inside place(),
        // which sets no version itself.
        atlas_.version = newUiImageVersion();
        g.atlasX = x;
        g.atlasY = y;
        g.inAtlas = true;
    } else {
        // Blank glyphs and those too wide for the atlas are cached as well, with an empty box but
        // their real advance, so the pen still moves past them.
        g.x1 = g.x0;
        g.y1 = g.y0;
    }
    return glyphs_.emplace(key, g).first->second;
}

// Shelf packing: glyphs fill rows left to right; a row is as tall as its tallest glyph.
bool Font::place(int w, int h, int& x, int& y) {
    const int pw = w + 2 * kPadding, ph = h + 2 * kPadding;
    // The row has no room left, so the next one starts below its tallest glyph.
    if (shelfX_ + pw > atlas_.width) {
        shelfY_ += shelfH_;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    while (shelfY_ + ph > atlas_.height) {
        if (atlas_.height >= kMaxAtlasHeight) return false;
        // Grow downwards; what is baked keeps its pixel position.
        atlas_.height = std::min(atlas_.height * 2, kMaxAtlasHeight);
        std::vector<uint8_t> grown(static_cast<size_t>(atlas_.width) * atlas_.height * 4, 255);
        for (size_t i = 3; i < grown.size(); i += 4)
            grown[i] = 0;
        // The width never changes, so a straight copy puts each old row back at the same x and y.
        std::copy(atlas_.rgba.begin(), atlas_.rgba.end(), grown.begin());
        atlas_.rgba = std::move(grown);
        ++generation_;
    }
    x = shelfX_ + kPadding;
    y = shelfY_ + kPadding;
    shelfX_ += pw;
    shelfH_ = std::max(shelfH_, ph);
    return true;
}

void Font::clearAtlas(int height) {
    atlas_.width = kAtlasWidth;
    atlas_.height = height;
    atlas_.rgba.assign(static_cast<size_t>(atlas_.width) * atlas_.height * 4, 255);
    for (size_t i = 3; i < atlas_.rgba.size(); i += 4)
        atlas_.rgba[i] = 0;
    atlas_.version = newUiImageVersion();
    // Cached boxes point at pixels that were just wiped, so they have to go in the same step.
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfH_ = 0;
    ++generation_;
}

}  // namespace sb
