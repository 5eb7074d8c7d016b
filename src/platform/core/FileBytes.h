#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace sb {

// A whole file read into memory: the one way the engine reads the binary files it decodes
// (pictures, fonts, sounds), so each reports a missing, unreadable or oversized file alike.
struct FileBytes {
    enum class Fault { None, Open, Read, TooLarge };

    std::vector<uint8_t> bytes;
    Fault fault = Fault::None;
    std::string error;  // "cannot open FILE", "cannot read FILE", "NAME: file too large"

    explicit operator bool() const { return fault == Fault::None; }

    // A file larger than `maxBytes` is not read at all (a decoder would only refuse it after
    // the memory had been spent).
    static FileBytes read(const std::filesystem::path& file,
                          std::uintmax_t maxBytes = std::numeric_limits<std::uintmax_t>::max());
};

}  // namespace sb
