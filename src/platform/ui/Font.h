#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math/Math.h"
#include "platform/ui/UiDrawList.h"

namespace sb {

// A TrueType font whose glyphs are drawn into one atlas picture as they are first needed, at
// the pixel size they are shown at (so text stays sharp at any window size). The atlas is
// white with the glyphs' coverage in alpha, to be tinted by the text colour.
class Font {
  public:
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr int kMaxPixelSize = 256;
    static constexpr int kAtlasWidth = 1024;
    static constexpr int kMaxAtlasHeight = 2048;

    // A baked glyph: its box relative to the pen on the baseline (pixels, +y down) and where
    // it sits in the atlas. Empty boxes (spaces) have no atlas area.
    struct Glyph {
        float advance = 0;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int atlasX = 0, atlasY = 0;
        bool inAtlas = false;
    };

    // DejaVu Sans, loaded on first use; null (and one log line) if the font file is missing.
    static Font* defaultFont();
    static std::unique_ptr<Font> load(const std::filesystem::path& file, std::string& error);
    static std::unique_ptr<Font> fromBytes(std::vector<uint8_t> bytes, std::string& error);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Metrics at a pixel size (clamped to 1..kMaxPixelSize): the ascent above the baseline,
    // the descent below it (positive), and the distance between baselines.
    float ascent(int px) const;
    float descent(int px) const;
    float lineSpacing(int px) const;

    int glyphIndex(uint32_t codepoint) const;
    float advance(int glyph, int px) const;
    float kerning(int left, int right, int px) const;
    // Bakes the glyph at that size into the atlas if it is not there yet.
    const Glyph& glyph(int glyph, int px);

    const UiImageData& atlas() const { return atlas_; }
    // Changes whenever the atlas is resized or cleared: glyph positions from before are void.
    uint64_t generation() const { return generation_; }

  private:
    Font();
    static int clampPx(int px);
    float scale(int px) const;
    bool place(int w, int h, int& x, int& y);
    void clearAtlas(int height);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<uint8_t> bytes_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    UiImageData atlas_;
    uint64_t generation_ = 1;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

}  // namespace sb
