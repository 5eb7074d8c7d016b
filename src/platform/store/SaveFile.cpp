#include "platform/store/SaveFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace sb {
namespace {

#ifdef __EMSCRIPTEN__
// In a web page the save folder lives in memory and is copied into the browser's storage
// (IndexedDB) by the page; a save is durable once that copy has finished, which the page says
// on the console. flock means nothing across tabs: the page takes a Web Lock before the game
// starts, and a tab that did not get it plays without saving. Under node neither applies.
// clang-format off
EM_JS(void, sbPersistFolder, (const char* dir), {
    if (Module['sbPersist']) Module['sbPersist'](UTF8ToString(dir));
});
EM_JS(int, sbPageLockRefused, (), {
    return Module['sbSaveLockHeld'] === false ? 1 : 0;
});
// clang-format on
#endif

SaveFile::FaultHook& faultHook() {
    static SaveFile::FaultHook hook;
    return hook;
}

int fault(SaveFile::Step step, const std::filesystem::path& file) {
    const auto& hook = faultHook();
    return hook ? hook(step, file) : 0;
}

// A descriptor that is closed on every path out of a function.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports the result: a delayed write error can surface here.
    int close() {
        int err = 0;
        if (fd_ >= 0 && ::close(fd_) != 0) err = errno;
        fd_ = -1;
        return err;
    }

  private:
    int fd_;
};

int syncFd(int fd, const std::filesystem::path& file, SaveFile::Step step) {
    if (int err = fault(step, file)) return err;
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

int writeAll(int fd, std::string_view bytes, const std::filesystem::path& file) {
    if (int err = fault(SaveFile::Step::Write, file)) return err;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Reads the file back and compares it with what was meant to be written.
int checkContents(int fd, std::string_view bytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) != bytes.size()) return EIO;
    char buffer[4096];
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::size_t want = std::min(sizeof buffer, bytes.size() - done);
        ssize_t n = ::pread(fd, buffer, want, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        if (std::memcmp(buffer, bytes.data() + done, static_cast<std::size_t>(n)) != 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

SaveFile::ReadResult SaveFile::read(const std::filesystem::path& file, std::size_t limit) {
    ReadResult result;
    // O_NONBLOCK keeps a FIFO planted under the save file's name from blocking the game; it
    // changes nothing for regular files.
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) {
        result.error = errno;
        result.status = result.error == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
        return result;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        result.error = errno;
        result.status = ReadStatus::Unreadable;
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.error = EINVAL;
        result.status = ReadStatus::Unreadable;
        return result;
    }
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > limit) {
        result.status = ReadStatus::TooLarge;
        return result;
    }
    // The size can change under us; read at most one byte past the limit to notice growth.
    result.bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == result.bytes.size()) {
            if (result.bytes.size() > limit) {
                result.bytes.clear();
                result.status = ReadStatus::TooLarge;
                return result;
            }
            result.bytes.resize(std::min(limit + 1, result.bytes.size() * 2 + 1));
        }
        ssize_t n = ::read(fd.get(), result.bytes.data() + done, result.bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.error = errno;
            result.bytes.clear();
            result.status = ReadStatus::Unreadable;
            return result;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (done > limit) {
        result.bytes.clear();
        result.status = ReadStatus::TooLarge;
        return result;
    }
    result.bytes.resize(done);
    result.status = ReadStatus::Ok;
    return result;
}

int SaveFile::writeSynced(const std::filesystem::path& file, std::string_view bytes) {
    if (int err = fault(Step::Create, file)) return err;
    Fd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.valid()) return errno;
    int err = writeAll(fd.get(), bytes, file);
    if (err == 0) err = syncFd(fd.get(), file, Step::Sync);
    if (err == 0) err = checkContents(fd.get(), bytes);
    if (err == 0) err = fault(Step::Close, file);
    int closeErr = fd.close();
    if (err == 0) err = closeErr;
    if (err != 0) ::unlink(file.c_str());
    return err;
}

int SaveFile::linkOver(const std::filesystem::path& from, const std::filesystem::path& scratch,
                       const std::filesystem::path& to) {
    ::unlink(scratch.c_str());
    if (int err = fault(Step::Link, scratch)) return err;
    if (::link(from.c_str(), scratch.c_str()) != 0) return errno;
    int err = rename(scratch, to);
    if (err != 0) ::unlink(scratch.c_str());
    return err;
}

int SaveFile::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (int err = fault(Step::Rename, to)) return err;
    if (std::rename(from.c_str(), to.c_str()) != 0) return errno;
    return 0;
}

int SaveFile::syncDirectory(const std::filesystem::path& dir) {
    Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return errno;
    int err = syncFd(fd.get(), dir, Step::SyncDirectory);
    // Some file systems cannot sync a directory at all; their renames are as durable as
    // they get, which is not a failure of this write.
    if (err == EINVAL || err == ENOTSUP) err = 0;
    int closeErr = fd.close();
#ifdef __EMSCRIPTEN__
    if (err == 0 && closeErr == 0) sbPersistFolder(dir.c_str());
#endif
    return err != 0 ? err : closeErr;
}

void SaveFile::removeIfPresent(const std::filesystem::path& file) {
    ::unlink(file.c_str());
}

const char* SaveFile::stepName(Step step) {
    switch (step) {
        case Step::Create:
            return "create";
        case Step::Write:
            return "write";
        case Step::Sync:
            return "fsync";
        case Step::Close:
            return "close";
        case Step::Link:
            return "link";
        case Step::Rename:
            return "rename";
        case Step::SyncDirectory:
            return "fsync of the folder";
    }
    return "?";
}

int SaveFile::lock(const std::filesystem::path& file, int& fd) {
    fd = -1;
#ifdef __EMSCRIPTEN__
    if (sbPageLockRefused()) return EWOULDBLOCK;
#endif
    Fd lockFd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!lockFd.valid()) return errno;
    while (::flock(lockFd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) return errno == EAGAIN ? EWOULDBLOCK : errno;
    }
    fd = lockFd.release();
    return 0;
}

void SaveFile::unlock(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void SaveFile::setFaultHook(FaultHook hook) {
    faultHook() = std::move(hook);
}

std::string SaveFile::describe(int error) {
    return std::error_code(error, std::generic_category()).message();
}

}  // namespace sb
