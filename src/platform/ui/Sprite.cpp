/*
 * Makes sprites from raw RGBA pixels, encoded picture bytes or a file. Each route feeds the next,
 * file to decoder to fromPixels, so every sprite made here passes the same size checks and gets a
 * fresh image version. Failures return null with the reason in the error string.
 */
#include "platform/ui/Sprite.h"

#include <stb_image.h>

#include "platform/core/Assets.h"
#include "platform/core/FileBytes.h"
#include "platform/ui/UiImageVersion.h"

namespace sb {

std::shared_ptr<Sprite> Sprite::fromPixels(int width, int height, std::vector<uint8_t> rgba,
                                           std::string& error) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = "sprite size " + std::to_string(width) + "x" + std::to_string(height) +
                " is out of range";
        return nullptr;
    }
    // Four bytes per pixel, multiplied as size_t so the product is not computed in int. pixel()
    // relies on this match when it indexes the buffer.
    if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "sprite pixels do not match its size";
        return nullptr;
    }
    auto s = std::make_shared<Sprite>();
    s->image_.width = width;
    s->image_.height = height;
    s->image_.rgba = std::move(rgba);
    s->image_.version = newUiImageVersion();
    return s;
}

std::shared_ptr<Sprite> Sprite::decodePng(std::span<const uint8_t> bytes, std::string& error) {
    // stb_image takes the length as an int, so a larger buffer could not be passed on whole.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
        error = "not a picture: empty or too large";
        return nullptr;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // Check the size before decoding, so a hostile header cannot make us allocate gigabytes.
    if (!stbi_info_from_memory(data, len, &w, &h, &channels)) {
        error = std::string("not a picture: ") + stbi_failure_reason();
        return nullptr;
    }
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        error = "picture size " + std::to_string(w) + "x" + std::to_string(h) + " is out of range";
        return nullptr;
    }
    // Asking for 4 channels gives RGBA whatever the file holds; channels still receives the file's
    // own count.
    stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("picture does not decode: ") + stbi_failure_reason();
        return nullptr;
    }
    // The pixels belong to stb_image, so they are copied out and then freed with its own function.
    std::vector<uint8_t> rgba(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return fromPixels(w, h, std::move(rgba), error);
}

std::shared_ptr<Sprite> Sprite::loadPng(const std::filesystem::path& file, std::string& error) {
    FileBytes read = FileBytes::read(file);
    if (!read) {
        error = read.error;
        return nullptr;
    }
    auto s = decodePng(read.bytes, error);
    // The decoder knows only bytes, so the file name is put in front of its message here.
    if (!s) error = file.filename().string() + ": " + error;
    return s;
}

Vec4 Sprite::pixel(int x, int y) const {
    // Outside the picture counts as fully transparent, so callers may probe any coordinates.
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return Vec4(0);
    // Rows are stored one after another: in a sprite 10 wide, pixel (3, 2) starts at byte (2 * 10
    // + 3) * 4 = 92.
    const uint8_t* p = &image_.rgba[(static_cast<size_t>(y) * image_.width + x) * 4];
    return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

SB_ASSET_LOADER(Sprite, [](const std::filesystem::path& f, std::string& err) {
    return Sprite::loadPng(f, err);
});

}  // namespace sb
