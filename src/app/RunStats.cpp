#include "app/RunStats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "platform/core/World.h"

namespace sb {

void RunStats::beginFrame() {
    frameStart_ = std::chrono::steady_clock::now();
    inFrame_ = true;
}

void RunStats::endFrame() {
    if (!inFrame_) return;
    inFrame_ = false;
    const auto spent = std::chrono::steady_clock::now() - frameStart_;
    frameMs_.push_back(std::chrono::duration<double, std::milli>(spent).count());
}

RunStats::Percentiles RunStats::percentiles(std::vector<double> ms) {
    Percentiles p;
    if (ms.empty()) return p;
    std::sort(ms.begin(), ms.end());
    // Nearest rank: the smallest value with at least q of all values at or below it.
    auto rank = [&](double q) {
        auto k = static_cast<size_t>(std::ceil(q * static_cast<double>(ms.size())));
        return ms[std::clamp<size_t>(k, 1, ms.size()) - 1];
    };
    p.p50 = rank(0.50);
    p.p90 = rank(0.90);
    p.p99 = rank(0.99);
    return p;
}

RunStats::Percentiles RunStats::frameTimes() const {
    return percentiles(frameMs_);
}

namespace {

// A "Vm...:   1234 kB" line of /proc/self/status, in bytes; both figures come from the same
// counters there, so the peak is never below the current size.
uint64_t statusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) != 0) continue;
        return std::strtoull(line.c_str() + field.size() + 1, nullptr, 10) * 1024;
    }
    return 0;
}

}  // namespace

uint64_t RunStats::residentBytes() {
    return statusBytes("VmRSS");
}

uint64_t RunStats::peakResidentBytes() {
    return statusBytes("VmHWM");
}

void RunStats::print(std::ostream& out, const World& world) const {
    const Percentiles p = frameTimes();
    out << fmt::format("stats: peak resident memory {:.1f} MB\n",
                       static_cast<double>(peakResidentBytes()) / (1024.0 * 1024.0));
    out << fmt::format(
        "stats: frame time p50 {:.4f} ms, p90 {:.4f} ms, p99 {:.4f} ms ({} frames)\n", p.p50, p.p90,
        p.p99, frames());
    out << fmt::format("stats: live objects {}\n", world.objectCount());
}

}  // namespace sb
