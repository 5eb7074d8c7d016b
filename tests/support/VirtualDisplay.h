#pragma once

#include <optional>
#include <string>

#include <sys/types.h>

namespace sb::test {

// True when the tests run in CI, where a missing tool is a failure rather than a skip.
bool underCi();

// An X server of the test's own (a virtual framebuffer) on a display number the server picks,
// made the DISPLAY while it lives; the DISPLAY from before comes back afterwards. Windows opened
// meanwhile land on it, so tests can send real X input to them without a desktop.
class VirtualDisplay {
  public:
    VirtualDisplay(int width, int height);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ok() const { return ok_; }

  private:
    pid_t pid_ = -1;
    bool ok_ = false;
    std::optional<std::string> saved_;
};

}  // namespace sb::test
