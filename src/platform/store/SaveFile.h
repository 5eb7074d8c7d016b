#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace sb {

// The POSIX file operations under the store. Each one reports an errno value (0 = success)
// instead of throwing, so the store can decide what a failure means for the game.
class SaveFile {
  public:
    enum class ReadStatus { Ok, Missing, TooLarge, Unreadable };
    struct ReadResult {
        ReadStatus status = ReadStatus::Missing;
        std::string bytes;
        int error = 0;
    };

    // Reads a whole regular file of at most `limit` bytes; never allocates more than that.
    static ReadResult read(const std::filesystem::path& file, std::size_t limit);

    // Creates or truncates `file`, writes `bytes`, reads them back to check them, and fsyncs.
    // On failure the partial file is removed.
    static int writeSynced(const std::filesystem::path& file, std::string_view bytes);

    // Makes `to` a second name of `from`'s contents, atomically replacing what `to` was.
    // `scratch` is a free name in the same directory used on the way.
    static int linkOver(const std::filesystem::path& from, const std::filesystem::path& scratch,
                        const std::filesystem::path& to);

    static int rename(const std::filesystem::path& from, const std::filesystem::path& to);
    static int syncDirectory(const std::filesystem::path& dir);
    static void removeIfPresent(const std::filesystem::path& file);

    static std::string describe(int error);
};

}  // namespace sb
