#include "platform/core/FileBytes.h"

#include <fstream>

namespace sb {

FileBytes FileBytes::read(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    FileBytes out;
    std::error_code ec;
    // A folder would open as a stream and then read as nothing.
    const bool regular = std::filesystem::is_regular_file(file, ec);
    const std::uintmax_t size = regular ? std::filesystem::file_size(file, ec) : 0;
    if (!regular || ec) {
        out.fault = Fault::Open;
        out.error = "cannot open " + file.string();
        return out;
    }
    if (size > maxBytes) {
        out.fault = Fault::TooLarge;
        out.error = file.filename().string() + ": file too large";
        return out;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        out.fault = Fault::Open;
        out.error = "cannot open " + file.string();
        return out;
    }
    out.bytes.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(out.bytes.data()), static_cast<std::streamsize>(size));
    // Fewer bytes than the file's size (it shrank, or the disk failed) is a read fault, not a
    // shorter file to decode.
    if (in.gcount() != static_cast<std::streamsize>(size) || in.bad()) {
        out.bytes.clear();
        out.fault = Fault::Read;
        out.error = "cannot read " + file.string();
    }
    return out;
}

}  // namespace sb
