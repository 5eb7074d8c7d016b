// Cost of the World dispatching onFrame to many behaviours, against a plain loop of virtual
// calls doing the same work.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "PlainCounter.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace {

constexpr int kBehaviours = 10000;

// The same tiny body in both cases, so the difference is the dispatch.
struct Counter : sb::Behaviour {
    int ticks = 0;
    void onFrame() override { benchmark::DoNotOptimize(++ticks); }
};

void BM_VirtualCallLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<bench::PlainBase>> items;
    for (int i = 0; i < kBehaviours; ++i)
        items.push_back(bench::makePlainCounter());
    for (auto _ : state) {
        for (auto& it : items)
            it->tick();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_VirtualCallLoop);

// One World frame at time scale 0: no physics step, so the frame is the dispatch itself plus
// the fixed per-frame bookkeeping.
void BM_BehaviourUpdate(benchmark::State& state) {
    sb::setLogEcho(false);
    sb::World world;
    sb::Scene& scene = world.createScene("Bench", 0);
    world.startScene(scene);
    for (int i = 0; i < kBehaviours; ++i)
        world.createObject("b").add<Counter>();
    world.setTimeScale(0);
    world.frame(1.0f / 60);
    for (auto _ : state) {
        world.frame(1.0f / 60);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_BehaviourUpdate);

}  // namespace
