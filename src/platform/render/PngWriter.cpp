/*
 * Encodes pixels as a PNG in memory with stb_image_write, then writes them to a temporary file and
 * renames that to the target. Every failure returns false with a reason in error, which is left
 * alone on success.
 */
#include "platform/render/PngWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "stb_image_write.h"

namespace sb {
namespace {

// The encoder's write callback: it appends, so the output may arrive in one piece or several.
void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* pixels,
              std::string& error) {
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4 || !pixels) {
        error = "nothing to write to " + path;
        return false;
    }
    if (path.empty()) {
        error = "no file name for the image";
        return false;
    }
    std::vector<uint8_t> png;
    // The last argument is the bytes from one row to the next, so rows must be packed without
    // padding.
    if (!stbi_write_png_to_func(&append, &png, width, height, channels, pixels, width * channels)) {
        error = "cannot encode the image for " + path;
        return false;
    }
    // Encoded in memory first and written beside the target, so a failure midway never
    // leaves a broken file under the name asked for.
    const std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Kept now because the calls that follow may overwrite errno before the message is built.
    int savedErrno = errno;
    // fclose stands first so that the file is closed even after a short write. It also flushes
    // buffered bytes, so its failure counts as a failed write.
    ok = (std::fclose(f) == 0) && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        error = "cannot write " + path + ": " + std::strerror(savedErrno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace sb
