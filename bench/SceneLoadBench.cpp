// Loading a large scene file against parsing the same file alone: the loader's own work
// (objects, components, fields, path references, starting the scene) should cost at most a
// few parses. Counters: objects per millisecond, and the load/parse ratio measured in the same
// run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/content/SceneManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace {

constexpr int kGroups = 50;
constexpr int kPerGroup = 100;  // the group object and 99 children
constexpr int kObjects = kGroups * kPerGroup;

// Three small components of the kind a city scene is made of.
struct BenchMover : sb::Behaviour {
    float speed = 0;
    sb::Vec3 direction{0};
    sb::Ref<sb::SceneObject> target;
};
struct BenchLabel : sb::Component {
    std::string label;
    int id = 0;
};
struct BenchLink : sb::Behaviour {
    sb::Ref<BenchLabel> other;
    std::vector<int> lanes;
    bool looping = false;
};

}  // namespace

SB_REFLECT(BenchMover, sb::Behaviour) {
    r.field("speed", &BenchMover::speed);
    r.field("direction", &BenchMover::direction);
    r.field("target", &BenchMover::target);
}
SB_REFLECT(BenchLabel, sb::Component) {
    r.field("label", &BenchLabel::label);
    r.field("id", &BenchLabel::id);
}
SB_REFLECT(BenchLink, sb::Behaviour) {
    r.field("other", &BenchLink::other);
    r.field("lanes", &BenchLink::lanes);
    r.field("looping", &BenchLink::looping);
}

namespace {

// Writes the scene once per process: groups of objects, each with three components, every
// one referring to its neighbour by path (half of them forward).
struct SceneFile {
    std::filesystem::path root;
    std::string text;

    SceneFile() {
        root = std::filesystem::temp_directory_path() /
               ("shiftbot-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "scenes");
        nlohmann::json objects = nlohmann::json::array();
        for (int g = 0; g < kGroups; ++g) {
            std::string group = "group" + std::to_string(g);
            auto entry = object(group, "/" + group + "/o1", g);
            entry["children"] = nlohmann::json::array();
            for (int i = 1; i < kPerGroup; ++i) {
                int next = i + 1 < kPerGroup ? i + 1 : 1;
                entry["children"].push_back(object("o" + std::to_string(i),
                                                   "/" + group + "/o" + std::to_string(next),
                                                   g * kPerGroup + i));
            }
            objects.push_back(std::move(entry));
        }
        text = nlohmann::json{{"objects", objects}}.dump(1);
        std::ofstream(root / "scenes/Big.json") << text;
    }
    ~SceneFile() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    static nlohmann::json object(const std::string& name, const std::string& next, int id) {
        return {
            {"name", name},
            {"position", {id % 100, 0, id / 100}},
            {"rotation", {0, id % 360, 0}},
            {"components",
             {{{"type", "BenchMover"}, {"speed", 5.5}, {"direction", {0, 0, 1}}, {"target", next}},
              {{"type", "BenchLabel"}, {"label", "car " + std::to_string(id)}, {"id", id}},
              {{"type", "BenchLink"},
               {"other", next},
               {"lanes", {1, 2, 3}},
               {"looping", id % 2 == 0}}}}};
    }
};

SceneFile& sceneFile() {
    static SceneFile f;
    return f;
}

double parseOnceMs() {
    auto t0 = std::chrono::steady_clock::now();
    {
        // Freeing the document is part of the cost, as it is for a load.
        std::ifstream in(sceneFile().root / "scenes/Big.json", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        auto doc = nlohmann::json::parse(s.str());
        benchmark::DoNotOptimize(doc);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_SceneParse5000(benchmark::State& state) {
    sceneFile();  // written before the clock starts
    double ms = 0;
    for (auto _ : state)
        ms += parseOnceMs();
    state.counters["objects_per_ms"] = kObjects / (ms / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SceneParse5000)->Unit(benchmark::kMillisecond);

void BM_SceneLoad5000(benchmark::State& state) {
    sb::setLogEcho(false);
    sb::Assets::setContentRoot(sceneFile().root);
    sb::World world;
    sb::SceneManager& scenes = sb::SceneManager::of(world);
    double loadMs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        bool ok = scenes.loadSceneFile("scenes/Big.json", "Big");
        loadMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                      .count();
        if (!ok) {
            state.SkipWithError(scenes.lastError().c_str());
            return;
        }
        state.PauseTiming();
        world.frame(1.0f / 60);
        world.unloadScene(*world.activeScene());
        state.ResumeTiming();
    }
    if (world.objectCount() != 0) state.SkipWithError("objects left after unloading");
    double parseMs = 0;
    constexpr int kParses = 5;
    for (int i = 0; i < kParses; ++i)
        parseMs += parseOnceMs();
    parseMs /= kParses;
    const double perLoad = loadMs / static_cast<double>(state.iterations());
    state.counters["objects_per_ms"] = kObjects / perLoad;
    state.counters["load_ms"] = perLoad;
    state.counters["parse_ms"] = parseMs;
    state.counters["load_per_parse"] = perLoad / parseMs;
}
BENCHMARK(BM_SceneLoad5000)->Unit(benchmark::kMillisecond);

}  // namespace
