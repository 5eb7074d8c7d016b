// The frame-time percentiles of --stats: nearest rank, so every figure is a frame that happened.
#include <gtest/gtest.h>

#include <vector>

#include "app/RunStats.h"

namespace sb {
namespace {

// Runs a table of frame-time lists through the percentile code and compares p50, p90 and p99 with
// hand-worked values, then checks the process memory readings against each other.
TEST(RunStatsPercentiles, AreNearestRankValuesOfTheFrames) {
    struct Case {
        const char* what;
        std::vector<double> ms;
        double p50, p90, p99;
    };
    std::vector<double> hundred;
    for (int i = 100; i >= 1; --i)
        hundred.push_back(i);  // unsorted on purpose
    // Sorted, the 40 sits at rank 100, so p99, which takes rank 99, still reads 1.
    std::vector<double> spike(99, 1.0);
    spike.push_back(40.0);
    // With two frames, p50 takes rank 1 (0.5 * 2), giving 2, while p90 rounds 1.8 up to rank 2,
    // giving 8; interpolation would fail here.
    const Case cases[] = {
        {"no frames", {}, 0, 0, 0},
        {"one frame", {3.5}, 3.5, 3.5, 3.5},
        {"1 to 100", hundred, 50, 90, 99},
        {"one slow frame in a hundred shows only at the top", spike, 1, 1, 1},
        {"two frames", {2, 8}, 2, 8, 8},
    };
    for (const Case& c : cases) {
        RunStats::Percentiles p = RunStats::percentiles(c.ms);
        EXPECT_DOUBLE_EQ(p.p50, c.p50) << c.what;
        EXPECT_DOUBLE_EQ(p.p90, c.p90) << c.what;
        EXPECT_DOUBLE_EQ(p.p99, c.p99) << c.what;
    }
}

TEST(RunStatsMemory, ReadsTheProcessResidentSizeAndItsPeak) {
    // Read before the peak: memory growing between the two calls can then only raise the peak, not
    // break the comparison.
    const uint64_t now = RunStats::residentBytes();
    EXPECT_GT(now, 0u);
    EXPECT_GE(RunStats::peakResidentBytes(), now);
}

}  // namespace
}  // namespace sb
