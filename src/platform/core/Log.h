#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

// The platform log. Game code writes its fixed diagnostic lines here; the automation runner
// and tests read them back through a sink. Lines go to stderr unless a sink swallows them.
void log(std::string_view line);

template <class... Args>
void logf(fmt::format_string<Args...> format, Args&&... args) {
    log(fmt::format(format, std::forward<Args>(args)...));
}

// A sink sees every line. Returns an id for removeLogSink.
using LogSink = std::function<void(std::string_view)>;
int addLogSink(LogSink sink);
void removeLogSink(int id);

// Whether lines are echoed to stderr (the game's default; tests and quiet runs turn it off).
void setLogEcho(bool echo);

// Collects lines while alive; tests use it to check what was logged.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view line) const;
    int count(std::string_view line) const;
    void clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
    int id_;
};

}  // namespace sb
