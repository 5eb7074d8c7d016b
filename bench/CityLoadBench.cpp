// The gameplay scene as the player gets it: loading City from its file against parsing the
// same file alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/content/SceneManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace {

const std::filesystem::path kContent = SHIFTBOT_CONTENT_DIR;
// The city scenes are generated into the build tree.
const std::filesystem::path kGenerated = SHIFTBOT_GENERATED_CONTENT_DIR;

// The City scene's file, from the build list.
std::filesystem::path cityFile() {
    std::ifstream in(kContent / "build.json");
    // With exceptions turned off, a missing or malformed build.json yields a discarded value
    // instead of throwing, and so ends as an empty path.
    nlohmann::json build = nlohmann::json::parse(in, nullptr, false);
    if (build.is_discarded() || !build.contains("scenes")) return {};
    for (const auto& entry : build["scenes"]) {
        // An entry without a name compares as "", and a City entry without a file is passed over,
        // so the search goes on to the next one.
        if (entry.value("name", "") == "City" && entry.contains("file"))
            return kGenerated / entry["file"].get<std::string>();
    }
    return {};
}

void BM_CityParse(benchmark::State& state) {
    const auto file = cityFile();
    // Empty also when build.json could not be read or parsed, not just when City is unlisted.
    if (file.empty()) {
        state.SkipWithError("City is not in the build list yet");
        return;
    }
    // The file is opened and read again in each iteration, so the time covers disk read, copy into
    // a string and parse; only the path lookup stays outside.
    for (auto _ : state) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        auto doc = nlohmann::json::parse(s.str());
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_CityParse)->Unit(benchmark::kMillisecond);

void BM_CityLoad(benchmark::State& state) {
    sb::setLogEcho(false);
    sb::Assets::setContentRoots({kGenerated, kContent});
    sb::World world;
    sb::SceneManager& scenes = sb::SceneManager::of(world);
    size_t objects = 0;
    for (auto _ : state) {
        if (!scenes.loadScene("City")) {
            state.SkipWithError(scenes.lastError().c_str());
            return;
        }
        // Only loadScene is timed. Counting, running a frame, unloading and the frame after it
        // happen off the clock, so the next load doesn't pile onto this City.
        state.PauseTiming();
        objects = world.objectCount();
        world.frame(1.0f / 60);
        world.unloadScene(*world.activeScene());
        world.frame(1.0f / 60);
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_CityLoad)->Unit(benchmark::kMillisecond);

}  // namespace
