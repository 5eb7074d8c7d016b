// The frame in which a building blows apart into its 125 blocks, and the 60 frames after it,
// against a plain frame of the same world. The world is the gameplay scene (City) as loaded
// from its file, run headless at 60 frames a second; a building is dropped into it above the
// ground at the scene's origin. Reported per run: the spike frame over the median plain frame
// (goal: at most 3), the worst of the 60 following frames over it (goal: at most 2), and the
// median plain frame itself. The benchmark's own time is the spike frame. Also counted: the
// collision shapes the blocks added (one, shared) and how many blocks sleep ten seconds on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "combat/ExplosionBuilding.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60;
constexpr int kWarmup = 120;  // the scene's own start-up settles first
constexpr int kPlain = 120;
constexpr int kAfter = 60;

double frameSeconds(sb::World& world) {
    auto t0 = Clock::now();
    world.frame(kFrame);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_ExplosionSpike(benchmark::State& state) {
    sb::setLogEcho(false);
    sb::Assets::setContentRoot(SHIFTBOT_CONTENT_DIR);
    std::vector<double> spikeRatios, afterRatios, medians;
    int asleep = 0, newShapes = 0;
    for (auto _ : state) {
        sb::World world;
        if (!sb::SceneManager::of(world).loadScene("City")) {
            state.SkipWithError("City does not load");
            return;
        }
        // The briefing holds the game: time set going once it is up, as after its start
        // button, then the scene's own start-up settles.
        world.frame(kFrame);
        world.frame(kFrame);
        world.setTimeScale(1);
        for (int i = 0; i < kWarmup; ++i)
            world.frame(kFrame);
        std::vector<double> plain;
        for (int i = 0; i < kPlain; ++i)
            plain.push_back(frameSeconds(world));
        const double base = median(plain);

        // Where a building would stand: on whatever is below the origin, else at its height.
        sb::Vec3 at(0, 2, 0);
        if (auto hit = sb::PhysicsWorld::of(world).raycast({0, 100, 0}, {0, -1, 0}))
            at = hit->point + sb::Vec3(0, 2, 0);
        const int shapesBefore = sb::PhysicsWorld::of(world).sharedShapeCount();
        sb::SceneObject& building = world.createObject("building");
        building.transform().setPosition(at);
        building.add<sb::MeshRenderer>().materials.resize(2);
        building.add<ExplosionBuilding>();

        // The building starts and blows apart in this frame; its blocks take their first
        // physics step in it or, when a 60 Hz frame holds no step, in the next.
        const double spike = frameSeconds(world);
        newShapes = sb::PhysicsWorld::of(world).sharedShapeCount() - shapesBefore;
        double worst = 0;
        for (int i = 0; i < kAfter; ++i)
            worst = std::max(worst, frameSeconds(world));
        state.SetIterationTime(spike);

        spikeRatios.push_back(spike / base);
        afterRatios.push_back(worst / base);
        medians.push_back(base * 1e3);
        for (int i = 0; i < 600; ++i)  // ten seconds: the blocks should be at rest
            world.frame(kFrame);
        asleep = 0;
        for (sb::RigidBody* rb : world.findComponents<sb::RigidBody>())
            asleep += rb->object().name() == "Cube" && rb->isSleeping();
    }
    state.counters["spike_ratio"] = median(spikeRatios);
    state.counters["worst_after_ratio"] = median(afterRatios);
    state.counters["median_frame_ms"] = median(medians);
    state.counters["blocks_asleep"] = asleep;  // of 125, ten seconds later
    state.counters["new_shapes"] = newShapes;  // the 125 blocks share one box shape
}
BENCHMARK(BM_ExplosionSpike)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

}  // namespace
