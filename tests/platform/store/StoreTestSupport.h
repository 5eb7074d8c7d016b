#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace sb::storetest {

// A fresh directory below the system temp directory, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "sb_store_test_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::perror("mkdtemp");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(std::string_view suffix = "") const {
        return path_ / ("progress.sav" + std::string(suffix));
    }

  private:
    std::filesystem::path path_;
};

inline std::optional<std::string> readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The checksum as the file format defines it, written independently of the store's own.
inline uint64_t referenceFnv1a64(std::string_view bytes) {
    uint64_t hash = 14695981039346656037ULL;
    for (char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// Appends a correct checksum line to `body`, so a test can hand the parser content whose
// only fault is the one the test is about.
inline std::string seal(std::string_view body) {
    char line[40];
    std::snprintf(line, sizeof line, "#fnv1a64 %016llx\n",
                  static_cast<unsigned long long>(referenceFnv1a64(body)));
    return std::string(body) + line;
}

}  // namespace sb::storetest
