#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/ui/UiDrawList.h"

namespace sb {

// A picture for the screen UI and for world-space sprites: RGBA pixels, rows top to bottom.
// Content refers to sprites by path ("sprites/lock.png"); they are PNG files that the build
// draws (tools/sprites).
class Sprite {
  public:
    // Pictures larger than this on either side are refused rather than decoded.
    static constexpr int kMaxSide = 8192;

    // Null (with `error`) if the sizes are not positive, too large, or do not match the pixels.
    static std::shared_ptr<Sprite> fromPixels(int width, int height, std::vector<uint8_t> rgba,
                                              std::string& error);
    static std::shared_ptr<Sprite> decodePng(std::span<const uint8_t> bytes, std::string& error);
    static std::shared_ptr<Sprite> loadPng(const std::filesystem::path& file, std::string& error);

    int width() const { return image_.width; }
    int height() const { return image_.height; }
    Vec2 size() const { return Vec2(image_.width, image_.height); }
    const UiImageData& image() const { return image_; }
    // Colour of one pixel, 0..1; transparent black outside the picture.
    Vec4 pixel(int x, int y) const;

  private:
    UiImageData image_;
};

}  // namespace sb
