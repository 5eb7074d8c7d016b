/*
 * Runs an Xvfb server as a child process and points DISPLAY at it for the object's lifetime. The
 * constructor forks, and the child hands the server the pipe's write end; the parent blocks until
 * the display number arrives, then changes the environment. The destructor stops and reaps the
 * child, and puts DISPLAY back only if ok_ says it was changed.
 */
#include "support/VirtualDisplay.h"

#include <cstdlib>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sb::test {

bool underCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

VirtualDisplay::VirtualDisplay(int width, int height) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        // The server's start-up chatter is not the test's output.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 2);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                 "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
        ::close(fds[0]);
        return;
    }
    // The server writes its display number once it accepts clients.
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    // If the server cannot start, its end of the pipe closes and the read loop ends with nothing;
    // pid_ stays set, so the destructor still reaps the child.
    if (number.empty()) return;
    if (const char* old = std::getenv("DISPLAY")) saved_ = old;
    for (const char* name : {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        ::unsetenv(name);
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    ok_ = true;
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (!ok_) return;
    if (saved_) {
        ::setenv("DISPLAY", saved_->c_str(), 1);
    } else {
        ::unsetenv("DISPLAY");
    }
}

}  // namespace sb::test
