#pragma once

// The real executable run as a child process: its output, how it ended, and ways to end it
// early (SIGKILL after a delay) or starve it of disk (a file-size limit, as on a full disk).
#include <optional>
#include <string>
#include <vector>

namespace reliability {

struct Launch {
    std::vector<std::string> args;  // after the executable
    std::optional<double> killAfterSeconds;
    // RLIMIT_FSIZE of the child, in bytes; writes past it fail with EFBIG (SIGXFSZ ignored).
    std::optional<long> fileSizeLimit;
    // RLIMIT_AS of the child, in bytes: an allocation past it fails as on a machine out of
    // memory. Of no use under ASan, whose shadow memory alone needs far more address space.
    std::optional<long> addressSpaceLimit;
    std::string stdinFile;  // the child's standard input, when set
    double timeoutSeconds = 600;
    std::string mark;  // Ended::markSeconds says when this text first reached stderr
    // SIGKILL this long after the mark reached stderr (so that a slow start does not matter).
    std::optional<double> killAfterMarkSeconds;
};

struct Ended {
    int exitCode = -1;  // -1 when a signal ended it
    int signal = 0;
    bool killed = false;  // by killAfterSeconds
    double seconds = 0;   // wall time
    double markSeconds = -1;
    double lastErrSeconds = -1;  // when the last bytes reached stderr
    std::string out, err;

    // Lines of err that begin with `prefix`.
    int countLines(const std::string& prefix) const;
    std::string all() const { return out + err; }
};

Ended runGame(const Launch& launch);

// Path of the executable under test, the fixtures folder, a fresh scratch directory.
std::string gameExecutable();
std::string fixtures(const std::string& relative = "");
std::string scratchDir(const std::string& name);
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

}  // namespace reliability
