/*
 * Runs the game as a child process and gathers what it prints, how it ends and when. runGame
 * forks, sets up limits and input in the child, then sits in one poll loop that drains both output
 * pipes and sends a kill when one falls due; the exit status is collected after that loop. The
 * path and file helpers give tests the executable, the fixtures and an emptied scratch folder,
 * based on paths fixed at build time.
 */
#include "reliability/GameProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace reliability {

namespace fs = std::filesystem;

int Ended::countLines(const std::string& prefix) const {
    std::istringstream in(err);
    std::string line;
    int n = 0;
    // Searching backwards from position 0 can match only at the start of the line.
    while (std::getline(in, line))
        n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

Ended runGame(const Launch& launch) {
    Ended ended;
    int outPipe[2], errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) return ended;
    std::vector<std::string> argv = {gameExecutable()};
    argv.insert(argv.end(), launch.args.begin(), launch.args.end());
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        // Limits set between fork and exec bind the child alone and stay in force in the game. A
        // setup step that fails ends the child with 127, which the caller sees as its exit code.
        if (launch.fileSizeLimit) {
            ::signal(SIGXFSZ, SIG_IGN);  // survives exec: the write fails instead
            rlimit limit{static_cast<rlim_t>(*launch.fileSizeLimit),
                         static_cast<rlim_t>(*launch.fileSizeLimit)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
        }
        if (launch.addressSpaceLimit) {
            rlimit limit{static_cast<rlim_t>(*launch.addressSpaceLimit),
                         static_cast<rlim_t>(*launch.addressSpaceLimit)};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
        }
        if (!launch.stdinFile.empty()) {
            int in = ::open(launch.stdinFile.c_str(), O_RDONLY);
            if (in < 0 || ::dup2(in, 0) < 0) ::_exit(127);
            ::close(in);
        }
        std::vector<char*> cargs;
        for (auto& a : argv)
            cargs.push_back(a.data());
        cargs.push_back(nullptr);
        ::execv(cargs[0], cargs.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // Both pipes are watched together, since a child blocked on one full pipe would never finish
    // the other.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&ended.out, &ended.err};
    int open = 2;
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bool sentKill = false;
    std::optional<double> killAt = launch.killAfterSeconds;
    while (open > 0) {
        int waitMs = 200;
        // A delay after the mark becomes a moment since the start: mark at 4.0 s plus 0.5 s gives
        // 4.5 s. A set killAfterSeconds takes precedence.
        if (!killAt && launch.killAfterMarkSeconds && ended.markSeconds >= 0)
            killAt = ended.markSeconds + *launch.killAfterMarkSeconds;
        if (killAt && !sentKill) {
            double left = *killAt - elapsed();
            if (left <= 0) {
                ::kill(pid, SIGKILL);
                sentKill = true;
            } else {
                waitMs = static_cast<int>(left * 1000);
            }
        }
        if (!sentKill && elapsed() > launch.timeoutSeconds) {
            ::kill(pid, SIGKILL);
            // The timeout counts as a sent kill too, so a hang also shows as Ended::killed.
            sentKill = true;
        }
        if (::poll(fds, 2, waitMs) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // A closed pipe may report POLLHUP without POLLIN; the read then returns 0 and retires
            // it. Poll skips a negative descriptor.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<size_t>(n));
                if (i == 1) ended.lastErrSeconds = elapsed();
                // The whole text is searched, not just the new bytes, because the mark may arrive
                // split over two reads.
                if (i == 1 && !launch.mark.empty() && ended.markSeconds < 0 &&
                    ended.err.find(launch.mark) != std::string::npos)
                    ended.markSeconds = elapsed();
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ended.seconds = elapsed();
    if (WIFEXITED(status)) ended.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
        ended.signal = WTERMSIG(status);
        // A child that exited by itself just before the signal keeps its exit code and is not
        // counted as killed.
        ended.killed = sentKill && ended.signal == SIGKILL;
    }
    return ended;
}

std::string gameExecutable() {
    return SHIFTBOT_EXE;
}

std::string fixtures(const std::string& relative) {
    return (fs::path(SHIFTBOT_SOURCE_DIR) / "tests/fixtures" / relative).string();
}

std::string scratchDir(const std::string& name) {
    fs::path dir = fs::path(SHIFTBOT_BINARY_DIR) / "tests/reliability" / name;
    // Whatever an earlier run left under this name is removed, so a second call with the same name
    // wipes the first one's files.
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir.string();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string readFile(const std::string& path) {
    // Binary mode keeps the bytes exact for comparison; a file that cannot be opened reads as an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace reliability
