#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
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

    // Takes an exclusive advisory lock (flock) on `file`, creating it if need be, without
    // waiting. On success `fd` holds the descriptor that keeps the lock (the kernel drops it
    // when the process ends, however it ends); EWOULDBLOCK means another holder has it.
    static int lock(const std::filesystem::path& file, int& fd);
    static void unlock(int& fd);

    // The steps of a save that touch the disk, in the order a save takes them.
    enum class Step { Create, Write, Sync, Close, Link, Rename, SyncDirectory };
    static const char* stepName(Step step);
    // A test seam: called before each step with the file it acts on; a non-zero result is
    // the errno that step fails with (the step is not carried out). A hook may also end the
    // process there, which is how tests stop a save between any two of its steps. Null (the
    // default) runs every step.
    using FaultHook = std::function<int(Step, const std::filesystem::path&)>;
    static void setFaultHook(FaultHook hook);
};

}  // namespace sb
