#pragma once

#include <cstdint>
#include <string>

namespace sb {

// Writes an image, rows top to bottom with `channels` bytes a pixel (1 to 4), as a PNG.
// False with the reason in `error` if the sizes do not make sense or the file cannot be
// written.
bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* pixels,
              std::string& error);

}  // namespace sb
