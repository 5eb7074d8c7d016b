/*
 * Sends each line to stderr, if echo is on, and then to the registered sinks in the order they
 * were added. One shared state holds the sinks, and LogCapture is a sink tied to the life of an
 * object.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace sb {
namespace {

struct SinkEntry {
    int id;
    LogSink sink;
};

struct LogState {
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    bool echo = true;
};

// Built on the first call, so code that logs during static initialisation finds it ready.
LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

void log(std::string_view line) {
    auto& s = state();
    if (s.echo) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
    // A sink may remove itself while it runs; walk a copy of the ids.
    auto sinks = s.sinks;
    for (auto& entry : sinks)
        entry.sink(line);
}

int addLogSink(LogSink sink) {
    auto& s = state();
    int id = s.nextId++;
    s.sinks.push_back({id, std::move(sink)});
    return id;
}

void removeLogSink(int id) {
    auto& sinks = state().sinks;
    std::erase_if(sinks, [id](const SinkEntry& e) { return e.id == id; });
}

void setLogEcho(bool echo) {
    state().echo = echo;
}

// The sink holds a pointer to this capture, so the destructor has to remove it.
LogCapture::LogCapture()
    : id_(addLogSink([this](std::string_view line) { lines_.emplace_back(line); })) {}

LogCapture::~LogCapture() {
    removeLogSink(id_);
}

bool LogCapture::contains(std::string_view line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

int LogCapture::count(std::string_view line) const {
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

}  // namespace sb
