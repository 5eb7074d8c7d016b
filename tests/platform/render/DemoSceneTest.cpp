// The demo street scene, loaded through the scene loader as content declares the render
// components, and drawn offscreen at the game's window size.
#include <gtest/gtest.h>

#include "OffscreenFrame.h"
#include "platform/content/SceneBuilder.h"
#include "platform/core/Assets.h"
#include "platform/input/Input.h"
#include "platform/render/Light.h"

namespace sb {
namespace {

// Builds the demo scene from its content file, draws one frame of it offscreen and checks the
// renderer's counts instead of its pixels. The order matters: the scene is built, shown and
// started before the renderer is added and the frame runs. Without a GL context the test is
// skipped.
TEST(DemoScene, LoadsAndDrawsItsPrimitivesInAFewInstancedCalls) {
    WindowOptions o;
    o.offscreen = true;
    std::string error;
    auto window = GameWindow::open(o, error);
    if (!window) GTEST_SKIP() << "no GL context can be had here: " << error;

    // Declared after the window, so the world is destroyed first, while the window's device still
    // exists.
    test::TestWorld tw;
    const auto before = Assets::contentRoot();
    Assets::setContentRoot(test::fixture("render"));
    SceneBuilder builder(tw.world(), "RenderDemo.json", "RenderDemo", -1);
    bool built = builder.run();
    // The content root is shared by the whole process, so it is put back before the assertion,
    // which may leave the test early.
    Assets::setContentRoot(before);
    ASSERT_TRUE(built) << builder.error().text();
    Scene* scene = builder.takeScene();
    tw->showScene(*scene);
    tw->startScene(*scene);
    Input::of(tw.world()).setScreenSize(window->width(), window->height());
    Renderer& renderer = tw->addSystem<Renderer>(window->device());
    tw.frame();

    const size_t meshes = tw->findComponents<MeshRenderer>().size();
    ASSERT_GT(meshes, 100u);
    // Each mesh is either drawn as an instance or culled, so none may be lost or counted twice.
    EXPECT_EQ(static_cast<size_t>(renderer.stats().instances + renderer.stats().culled), meshes);
    EXPECT_LE(renderer.stats().batches, 14) << "a batch per mesh, cut, blending and handedness";
    EXPECT_GT(renderer.stats().drawCalls, renderer.stats().batches) << "sky and UI on top";
    EXPECT_EQ(Camera::main(tw.world())->object().name(), "Main Camera");
    ASSERT_NE(tw->findComponent<Light>(), nullptr);

    if (const char* out = std::getenv("SHIFTBOT_RENDER_DEMO_PNG")) {
        ASSERT_TRUE(window->screenshot(out, error)) << error;
    }
}

}  // namespace
}  // namespace sb
