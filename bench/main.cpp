// The benchmark runner: Google Benchmark's own console output, then one table of each figure
// beside the baseline it is judged against, so a run answers "how far from the goal" at once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Pair {
    const char* figure;
    const char* baseline;
    double goal;  // the figure may cost at most this many times the baseline
};

constexpr Pair kPairs[] = {
    {"BM_BehaviourUpdate", "BM_VirtualCallLoop", 2.0},
    {"BM_SceneLoad5000", "BM_SceneParse5000", 4.0},
    {"BM_WorldBoxes", "BM_RawBulletBoxes", 1.15},
    {"BM_CityFrame", "BM_CityPhysicsOnly", 2.0},
    {"BM_CityLoad", "BM_CityParse", 3.0},
};

// Counters worth a line of their own (draw calls, ratios a benchmark works out itself).
constexpr const char* kCounters[] = {"draw_calls", "spike_ratio", "worst_after_ratio",
                                     "median_frame_ms"};

// Counters with a ceiling of their own.
struct Limit {
    const char* figure;
    const char* counter;
    double most;
};
constexpr Limit kLimits[] = {
    {"BM_ExplosionSpike", "spike_ratio", 3.0},
    {"BM_ExplosionSpike", "worst_after_ratio", 2.0},
    {"BM_CityRender", "draw_calls", 60},
};

const Limit* limitOf(const std::string& figure, const std::string& counter) {
    for (const Limit& l : kLimits) {
        if (figure == l.figure && counter == l.counter) return &l;
    }
    return nullptr;
}

// Family name: "BM_X/8/real_time" -> "BM_X", and an aggregate "BM_X_median" -> "BM_X" too.
std::string family(const benchmark::BenchmarkReporter::Run& run) {
    return run.run_name.function_name;
}

class TableReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // With repetitions the median stands for the family; otherwise the single run.
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "median") continue;
            const std::string name = family(run);
            if (!aggregate && medians_.count(name)) continue;
            if (aggregate) medians_[name] = true;
            Figure& f = figures_[name];
            f.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const char* counter : kCounters) {
                auto it = run.counters.find(counter);
                if (it != run.counters.end()) f.counters[counter] = it->second.value;
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-22s %12s   %-22s %12s %8s %7s\n", "figure", "time", "baseline", "time",
                    "ratio", "goal");
        for (const Pair& p : kPairs) {
            auto f = figures_.find(p.figure);
            auto b = figures_.find(p.baseline);
            if (f == figures_.end() || b == figures_.end() || b->second.seconds <= 0) continue;
            const double ratio = f->second.seconds / b->second.seconds;
            std::printf("%-22s %12s   %-22s %12s %7.2fx %6.2fx %s\n", p.figure,
                        pretty(f->second.seconds).c_str(), p.baseline,
                        pretty(b->second.seconds).c_str(), ratio, p.goal,
                        ratio <= p.goal ? "ok" : "OVER");
        }
        for (const auto& [name, f] : figures_) {
            for (const auto& [counter, value] : f.counters) {
                const Limit* l = limitOf(name, counter);
                if (!l) {
                    std::printf("%-22s %s = %g\n", name.c_str(), counter.c_str(), value);
                    continue;
                }
                std::printf("%-22s %s = %g (at most %g) %s\n", name.c_str(), counter.c_str(), value,
                            l->most, value <= l->most ? "ok" : "OVER");
            }
        }
    }

  private:
    struct Figure {
        double seconds = 0;
        std::map<std::string, double> counters;
    };
    static std::string pretty(double seconds) {
        char text[32];
        if (seconds >= 1e-3)
            std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
        else if (seconds >= 1e-6)
            std::snprintf(text, sizeof text, "%.3f us", seconds * 1e6);
        else
            std::snprintf(text, sizeof text, "%.3f ns", seconds * 1e9);
        return text;
    }

    std::map<std::string, Figure> figures_;
    std::map<std::string, bool> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
