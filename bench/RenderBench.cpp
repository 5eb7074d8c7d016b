// A frame of many boxes drawn offscreen at 1280x720: instanced batches against the same
// boxes drawn with one call each, through the same shaders.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "OffscreenWindow.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Environment.h"
#include "platform/render/GameWindow.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"

namespace {

constexpr int kBoxes = 2000;

// A city-like block: a grid of boxes of five meshes and many colours in front of the camera.
void buildScene(sb::World& world) {
    sb::Scene& scene = world.createScene("Bench", 0);
    world.startScene(scene);
    auto& cam = world.createObject("Main Camera").add<sb::Camera>();
    cam.object().setTag("MainCamera");
    cam.transform().setPosition(sb::Vec3(0, 25, -40));
    cam.transform().setEulerAngles(sb::Vec3(30, 0, 0));
    world.createObject("sun").add<sb::Light>().transform().setEulerAngles(sb::Vec3(50, -30, 0));
    auto& env = world.createObject("env").add<sb::Environment>();
    env.fog = true;
    const sb::PrimitiveMesh meshes[] = {sb::PrimitiveMesh::Cube, sb::PrimitiveMesh::Sphere,
                                        sb::PrimitiveMesh::Cylinder, sb::PrimitiveMesh::Capsule,
                                        sb::PrimitiveMesh::Cube};
    // Boxes fill 50 columns by 40 rows, 2 units apart: i = 123 gives x = 23, z = 2, so it stands
    // at (-4, 0.5, 4).
    for (int i = 0; i < kBoxes; ++i) {
        auto& r = world.createObject("box").add<sb::MeshRenderer>();
        int x = i % 50, z = i / 50;
        r.mesh = meshes[i % 5];
        // Every fifth box becomes a plane, replacing the table's last entry.
        if (i % 5 == 4) r.mesh = sb::PrimitiveMesh::Plane;
        r.transform().setPosition(sb::Vec3(x * 2.0f - 50, 0.5f, z * 2.0f));
        r.transform().setLocalScale(r.mesh == sb::PrimitiveMesh::Plane ? sb::Vec3(0.15f)
                                                                       : sb::Vec3(1, 1 + i % 4, 1));
        // Seventeen colour steps against five meshes and four heights: as these share no factor, a
        // combination of all three returns only after 340 boxes. At i = 16, t is about 0.94, near
        // the red end.
        float t = static_cast<float>(i % 17) / 17.0f;
        r.setColor(sb::Vec4(0.3f + 0.7f * t, 0.6f, 1.0f - 0.6f * t, 1));
    }
}

void renderBoxes(benchmark::State& state, uint32_t maxInstancesPerDraw) {
    sb::setLogEcho(false);
    auto window = openOffscreenWindow(state);
    // The skip is already recorded by the helper, so returning is enough.
    if (!window) return;
    window->device().setMaxInstancesPerDraw(maxInstancesPerDraw);
    // Declared after the window so that it is destroyed first, as the renderer added to it works
    // on the window's device.
    sb::World world;
    buildScene(world);
    sb::Renderer& renderer = world.addSystem<sb::Renderer>(window->device());
    // One frame is drawn and finished before the loop, keeping first-frame work out of the timing.
    renderer.onRender(world);
    window->device().finish();
    for (auto _ : state) {
        renderer.onRender(world);
        // Waiting here charges each iteration with the drawing itself, not just with issuing the
        // calls.
        window->device().finish();
    }
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["instances"] = renderer.stats().instances;
}

void BM_RenderBoxes(benchmark::State& state) {
    // Zero selects the batched run; the other benchmark passes 1, so each instance needs its own
    // call.
    renderBoxes(state, 0);
}
BENCHMARK(BM_RenderBoxes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RenderBoxesOneDrawEach(benchmark::State& state) {
    renderBoxes(state, 1);
}
BENCHMARK(BM_RenderBoxesOneDrawEach)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
