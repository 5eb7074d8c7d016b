#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/Store.h"
#include "platform/store/StoreTestSupport.h"

namespace sb {
namespace {

using storetest::readBytes;
using storetest::TempDir;

// Kills and reaps a forked child on every way out of the test, so a failed assertion never
// leaves a process behind waiting on a pipe.
class ChildGuard {
  public:
    explicit ChildGuard(pid_t pid) : pid_(pid) {}
    ~ChildGuard() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;

    // Reaps the child; returns its wait status.
    int wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }
    void kill(int signal) { ::kill(pid_, signal); }

  private:
    pid_t pid_;
};

class Pipe {
  public:
    Pipe() {
        if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool ok() const { return fds_[0] >= 0; }
    int readEnd() const { return fds_[0]; }
    int writeEnd() const { return fds_[1]; }
    void closeRead() { closeFd(fds_[0]); }
    void closeWrite() { closeFd(fds_[1]); }

    // Reads exactly `size` bytes unless the other end closes first; returns the count read.
    std::size_t read(void* out, std::size_t size) const {
        std::size_t done = 0;
        while (done < size) {
            ssize_t n = ::read(fds_[0], static_cast<char*>(out) + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }
    std::string readToEnd() const {
        std::string all;
        char buffer[4096];
        for (;;) {
            ssize_t n = ::read(fds_[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            all.append(buffer, static_cast<std::size_t>(n));
        }
        return all;
    }
    bool write(const void* data, std::size_t size) const {
        return ::write(fds_[1], data, size) == static_cast<ssize_t>(size);
    }

  private:
    static void closeFd(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    int fds_[2];
};

std::string key(int index) {
    return "k" + std::to_string(index);
}

// A writer process sets keys in a loop and reports each set that returned; it is killed at a
// random moment, which lands in every phase of a save over the rounds. A save either happened
// completely or not at all, so the file must hold the state after the last reported set, or
// after the one that was in flight, and never anything the store would call damaged.
TEST(StoreCrash, AWriterKilledAtAnyMomentLeavesTheLastOrTheInFlightCommit) {
    constexpr int kKeys = 6;
    constexpr int kRounds = 200;
    constexpr int32_t kMaxSteps = 99999;  // values are round * 100000 + step
    setLogEcho(false);
    TempDir dir;
    Store::Values model;
    {
        Store store(dir.path());
        for (int k = 0; k < kKeys; ++k) {
            ASSERT_TRUE(store.set(key(k), -1));
            ASSERT_TRUE(store.flush());
            model[key(k)] = -1;
        }
    }
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<long> delayNs(0, 3'000'000);
    int inFlightLanded = 0;

    for (int32_t round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Pipe reports;
        ASSERT_TRUE(reports.ok());
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0) << std::strerror(errno);
        if (pid == 0) {
            reports.closeRead();
            Store store(dir.path());
            const char ready = 'r';
            if (!reports.write(&ready, 1)) ::_exit(2);
            for (int32_t step = 1; step <= kMaxSteps; ++step) {
                if (!store.set(key(step % kKeys), round * 100000 + step) || !store.flush()) {
                    ::_exit(3);
                }
                if (!reports.write(&step, sizeof step)) ::_exit(4);
            }
            ::pause();
            ::_exit(0);
        }
        ChildGuard child(pid);
        reports.closeWrite();
        char ready = 0;
        ASSERT_EQ(reports.read(&ready, 1), 1u) << "the writer died while opening the store";
        timespec delay{0, delayNs(rng)};
        ::nanosleep(&delay, nullptr);
        child.kill(SIGKILL);
        int status = child.wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself, status " << status;

        std::string reported = reports.readToEnd();
        ASSERT_EQ(reported.size() % sizeof(int32_t), 0u);
        const auto committed = static_cast<int32_t>(reported.size() / sizeof(int32_t));
        Store::Values last = model;
        for (int32_t step = 1; step <= committed; ++step) {
            last[key(step % kKeys)] = round * 100000 + step;
        }
        Store::Values inFlight = last;
        inFlight[key((committed + 1) % kKeys)] = round * 100000 + committed + 1;

        LogCapture logs;
        Store reopened(dir.path());
        auto entries = reopened.entries();
        Store::Values found(entries.begin(), entries.end());
        for (int k = 0; k < kKeys; ++k) {
            int32_t value = reopened.get(key(k));
            EXPECT_TRUE(value == last[key(k)] || value == inFlight[key(k)])
                << key(k) << " = " << value << " after " << committed << " reported sets";
        }
        ASSERT_TRUE(found == last || found == inFlight);
        inFlightLanded += found == inFlight && committed < kMaxSteps ? 1 : 0;
        EXPECT_TRUE(logs.lines().empty()) << logs.lines().front();
        EXPECT_FALSE(std::filesystem::exists(dir.file(".corrupt")));
        if (auto backup = readBytes(dir.file(".bak"))) {
            EXPECT_TRUE(Store::parse(*backup).has_value()) << "the backup was left damaged";
        }
        model = found;
    }
    RecordProperty("in_flight_sets_that_landed", inFlightLanded);
}

// A write that fails part-way (the file-size limit stands in for a full disk) must leave the
// previous file untouched, say so once, and keep the value for the rest of the run; once
// writing works again the next set saves everything that was missed.
TEST(StoreCrash, AFailedWriteKeepsThePreviousFileAndTheGameGoesOn) {
    struct Report {
        bool firstSet;
        bool secondSet;
        int32_t readA;
        int32_t readC;
        int logLines;
    };
    setLogEcho(false);
    TempDir dir;
    {
        Store store(dir.path());
        ASSERT_TRUE(store.set("A", 1));
        ASSERT_TRUE(store.flush());
        ASSERT_TRUE(store.set("B", 5));
    }
    const std::string fileBefore = *readBytes(dir.file());
    const std::string backupBefore = *readBytes(dir.file(".bak"));

    Pipe toParent;
    Pipe toChild;
    ASSERT_TRUE(toParent.ok() && toChild.ok());
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0) << std::strerror(errno);
    if (pid == 0) {
        toParent.closeRead();
        toChild.closeWrite();
        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        LogCapture logs;
        Store store(dir.path());
        rlimit normal{};
        ::getrlimit(RLIMIT_FSIZE, &normal);
        rlimit tiny = normal;
        tiny.rlim_cur = 16;  // shorter than the version line alone
        if (::setrlimit(RLIMIT_FSIZE, &tiny) != 0) ::_exit(2);

        Report failing{};
        failing.firstSet = store.set("A", 2) && store.flush();
        failing.secondSet = store.set("C", 7) && store.flush();
        failing.readA = store.get("A");
        failing.readC = store.get("C");
        failing.logLines = static_cast<int>(logs.lines().size());
        if (!toParent.write(&failing, sizeof failing)) ::_exit(3);

        char go = 0;
        if (toChild.read(&go, 1) != 1) ::_exit(4);
        if (::setrlimit(RLIMIT_FSIZE, &normal) != 0) ::_exit(5);
        Report recovered{};
        // The same value as the failed set: it is not on disk yet, so it must be written.
        recovered.firstSet = store.set("A", 2) && store.flush();
        recovered.logLines = static_cast<int>(logs.lines().size());
        if (!toParent.write(&recovered, sizeof recovered)) ::_exit(6);
        ::_exit(0);
    }
    ChildGuard child(pid);
    toParent.closeWrite();
    toChild.closeRead();

    Report failing{};
    ASSERT_EQ(toParent.read(&failing, sizeof failing), sizeof failing);
    EXPECT_FALSE(failing.firstSet);
    EXPECT_FALSE(failing.secondSet);
    EXPECT_EQ(failing.readA, 2);
    EXPECT_EQ(failing.readC, 7);
    EXPECT_EQ(failing.logLines, 1);
    EXPECT_EQ(readBytes(dir.file()), fileBefore);
    EXPECT_EQ(readBytes(dir.file(".bak")), backupBefore);
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "progress.sav" || name == "progress.sav.bak" || name == "progress.lock")
            << "left behind: " << name;
    }

    const char go = 'g';
    ASSERT_TRUE(toChild.write(&go, 1));
    Report recovered{};
    ASSERT_EQ(toParent.read(&recovered, sizeof recovered), sizeof recovered);
    EXPECT_TRUE(recovered.firstSet);
    EXPECT_EQ(recovered.logLines, 2);  // and one line saying saving works again
    int status = child.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    EXPECT_EQ(Store(dir.path()).entries(),
              (std::vector<std::pair<std::string, int32_t>>{{"A", 2}, {"B", 5}, {"C", 7}}));
    EXPECT_EQ(readBytes(dir.file(".bak")), fileBefore);
}

}  // namespace
}  // namespace sb
