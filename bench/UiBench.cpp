// What the screen UI costs a frame of play in City, headless: laying it out and building the
// draw list the renderer shows at 1280x720, after a frame of play (the minimap's dots, the
// sticks and the timer move on) and again with nothing changed since the last build.
#include <benchmark/benchmark.h>

#include <chrono>

#include "StartedCity.h"
#include "platform/core/World.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiSystem.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60;

// City past its briefing and its loading panel: the HUD of play.
struct PlayingCity {
    sb::World world;
    std::string error;

    PlayingCity() : error(bench::startCity(world, kFrame, 6 * 60)) {}
};

// After each frame of play (untimed): the draw list, as the renderer asks for it.
void BM_CityUiDrawList(benchmark::State& state) {
    PlayingCity city;
    if (!city.error.empty()) {
        state.SkipWithError(city.error.c_str());
        return;
    }
    sb::UiDrawList list;
    sb::UiSystem& ui = sb::UiSystem::of(city.world);
    double workedOut = 0, redrawn = 0;
    for (auto _ : state) {
        city.world.frame(kFrame);
        const auto start = Clock::now();
        sb::buildUiDrawList(city.world, 1280, 720, list);
        benchmark::DoNotOptimize(list.vertices.data());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        workedOut += ui.lastDrawWork().laidOut;
        redrawn += ui.lastDrawWork().redrawn;
    }
    const auto frames = static_cast<double>(state.iterations());
    // What a frame of play changes: the nodes laid out and drawn anew.
    state.counters["laid_out"] = workedOut / frames;
    state.counters["redrawn"] = redrawn / frames;
    state.counters["vertices"] = static_cast<double>(list.vertices.size());
    state.counters["nodes"] = static_cast<double>(ui.layout(city.world).nodes().size());
}
BENCHMARK(BM_CityUiDrawList)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// The draw list and a hit test asked for again with nothing changed in between.
void BM_CityUiUnchanged(benchmark::State& state) {
    PlayingCity city;
    if (!city.error.empty()) {
        state.SkipWithError(city.error.c_str());
        return;
    }
    sb::UiDrawList list;
    sb::UiSystem& ui = sb::UiSystem::of(city.world);
    sb::buildUiDrawList(city.world, 1280, 720, list);
    for (auto _ : state) {
        sb::buildUiDrawList(city.world, 1280, 720, list);
        benchmark::DoNotOptimize(ui.hitTest(city.world, sb::Vec2(640, 360)).node);
        benchmark::DoNotOptimize(list.vertices.data());
    }
}
BENCHMARK(BM_CityUiUnchanged)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

}  // namespace
