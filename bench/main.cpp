// The benchmark runner: Google Benchmark's own output in whatever format its flags ask for
// (console, JSON, CSV; --benchmark_out as usual), and beside it, on stderr, one table of each
// figure against the baseline it is judged by, so a run answers "how far from the goal" at
// once without spoiling the output a tool reads.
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
    {"BM_CityFrame", "BM_CityPhysicsOnly", 1.5},
    {"BM_CityLoad", "BM_CityParse", 3.0},
    {"BM_CityRender", "BM_CityInstancedDraws", 1.3},
    // No goal of its own but to stay where it is: about 14x (280 ms to the first frame on
    // software GL) when it was first measured.
    {"BM_StartToFirstFrame", "BM_StartOfAProcess", 20.0},
};

// Counters worth a line of their own (draw calls, ratios a benchmark works out itself).
constexpr const char* kCounters[] = {
    "draw_calls",     "spike_vs_raw_ratio", "worst_after_vs_raw_ratio",
    "spike_ratio",    "worst_after_ratio",  "median_frame_ms",
    "spike_added_ms", "raw_spike_ms",       "worst_added_ms",
    "raw_worst_ms",   "submit_cpu_ms",      "queue_walks",
    "posed",          "rebuilt_batches"};

// Counters with a ceiling of their own.
struct Limit {
    const char* figure;
    const char* counter;
    double most;
};
constexpr Limit kLimits[] = {
    {"BM_ExplosionSpike", "spike_vs_raw_ratio", 1.3},
    {"BM_ExplosionSpike", "worst_after_vs_raw_ratio", 1.3},
    {"BM_CityRender", "draw_calls", 60},
};

const Limit* limitOf(const std::string& figure, const std::string& counter) {
    for (const Limit& l : kLimits) {
        if (figure == l.figure && counter == l.counter) return &l;
    }
    return nullptr;
}

std::string pretty(double seconds) {
    char text[32];
    if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
    else if (seconds >= 1e-6)
        std::snprintf(text, sizeof text, "%.3f us", seconds * 1e6);
    else
        std::snprintf(text, sizeof text, "%.3f ns", seconds * 1e9);
    return text;
}

// Passes everything on to the reporter the flags chose and keeps, per family, the median of
// its repetitions (or its one run) for the table.
class TableReporter : public benchmark::BenchmarkReporter {
  public:
    explicit TableReporter(benchmark::BenchmarkReporter* inner) : inner_(inner) {}

    bool ReportContext(const Context& context) override { return inner_->ReportContext(context); }

    void ReportRuns(const std::vector<Run>& runs) override {
        inner_->ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            // "BM_X/8/real_time" and its aggregate "BM_X_median" both stand for "BM_X".
            const std::string name = run.run_name.function_name;
            const bool manual = run.run_name.time_type == "manual_time";
            Figure& f = figures_[name];
            if (aggregate && run.aggregate_name == "cv") {
                // The spread over the repetitions, as a fraction of their mean.
                f.spread = manual ? run.real_accumulated_time : run.cpu_accumulated_time;
                for (const char* counter : kCounters) {
                    auto it = run.counters.find(counter);
                    if (it != run.counters.end()) f.spreads[counter] = it->second.value;
                }
                continue;
            }
            if (aggregate && run.aggregate_name != "median") continue;
            if (!aggregate && f.fromMedian) continue;
            f.fromMedian = aggregate;
            // The thread's CPU time: the benchmarks run on one thread, and on a machine shared
            // with other work the wall clock also counts the waits for a core. Benchmarks that
            // time themselves (manual time) report what they measured.
            f.seconds = (manual ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) /
                        benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const char* counter : kCounters) {
                auto it = run.counters.find(counter);
                if (it != run.counters.end()) f.counters[counter] = it->second.value;
            }
        }
    }

    void Finalize() override {
        inner_->Finalize();
        printTable(stderr);
    }

  private:
    struct Figure {
        double seconds = 0;
        double spread = -1;  // coefficient of variation over repetitions; -1: one run
        bool fromMedian = false;
        std::map<std::string, double> counters;
        std::map<std::string, double> spreads;
    };

    static std::string spreadOf(double cv) {
        if (cv < 0) return "";
        char text[32];
        std::snprintf(text, sizeof text, " (cv %.0f%%)", cv * 100);
        return text;
    }
    static double spreadIn(const std::map<std::string, double>& spreads, const std::string& key) {
        auto it = spreads.find(key);
        return it == spreads.end() ? -1 : it->second;
    }

    void printTable(std::FILE* out) const {
        std::fflush(stdout);
        std::fprintf(out, "\n%-22s %22s   %-22s %22s %8s %7s\n", "figure", "time", "baseline",
                     "time", "ratio", "goal");
        for (const Pair& p : kPairs) {
            auto f = figures_.find(p.figure);
            auto b = figures_.find(p.baseline);
            if (f == figures_.end() || b == figures_.end() || b->second.seconds <= 0) continue;
            const double ratio = f->second.seconds / b->second.seconds;
            std::fprintf(out, "%-22s %22s   %-22s %22s %7.2fx %6.2fx %s\n", p.figure,
                         (pretty(f->second.seconds) + spreadOf(f->second.spread)).c_str(),
                         p.baseline,
                         (pretty(b->second.seconds) + spreadOf(b->second.spread)).c_str(), ratio,
                         p.goal, ratio <= p.goal ? "ok" : "OVER");
        }
        for (const auto& [name, f] : figures_) {
            for (const auto& [counter, value] : f.counters) {
                const std::string spread = spreadOf(spreadIn(f.spreads, counter));
                const Limit* l = limitOf(name, counter);
                if (!l) {
                    std::fprintf(out, "%-22s %s = %g%s\n", name.c_str(), counter.c_str(), value,
                                 spread.c_str());
                    continue;
                }
                std::fprintf(out, "%-22s %s = %g%s (at most %g) %s\n", name.c_str(),
                             counter.c_str(), value, spread.c_str(), l->most,
                             value <= l->most ? "ok" : "OVER");
            }
        }
        std::fflush(out);
    }

    benchmark::BenchmarkReporter* inner_;  // the library keeps it for the whole process
    std::map<std::string, Figure> figures_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The library's own reporter for --benchmark_format (and its colour flags); a file asked
    // for with --benchmark_out gets the library's file reporter as usual.
    TableReporter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
