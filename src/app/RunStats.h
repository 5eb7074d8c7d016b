#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

namespace sb {

class World;

// What a run cost, for `--stats`: the wall time of every frame (the simulation and whatever
// the frontend does around it), the process's peak resident memory and the World's live
// objects, written as one block at exit.
class RunStats {
  public:
    void beginFrame();
    void endFrame();

    struct Percentiles {
        double p50 = 0, p90 = 0, p99 = 0;  // milliseconds
    };
    // Nearest-rank percentiles of the frames measured so far; zeros before the first frame.
    Percentiles frameTimes() const;
    size_t frames() const { return frameMs_.size(); }
    static Percentiles percentiles(std::vector<double> ms);

    // The process's resident memory now and its peak so far, in bytes (0 where unknown).
    static uint64_t residentBytes();
    static uint64_t peakResidentBytes();

    // stats: peak resident memory 84.2 MB
    // stats: frame time p50 0.412 ms, p90 0.530 ms, p99 1.204 ms (3600 frames)
    // stats: live objects 412
    void print(std::ostream& out, const World& world) const;

  private:
    std::chrono::steady_clock::time_point frameStart_{};
    bool inFrame_ = false;
    std::vector<double> frameMs_;
};

}  // namespace sb
