// The real game window on an X server of the test's own (a virtual framebuffer): its size,
// that it can be resized, F11 in and out of fullscreen, and what it says of vsync.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/GameWindow.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "support/TestWorld.h"
#include "support/VirtualDisplay.h"

namespace sb {
namespace {

using test::underCi;
using test::VirtualDisplay;

constexpr int kScreenW = 1600;
constexpr int kScreenH = 900;

void pressF11() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_F11;
    e.key.keysym.scancode = SDL_SCANCODE_F11;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

// The X server answers a fullscreen or resize request a moment later.
template <class Pred>
bool settles(GameWindow& w, Pred pred) {
    for (int i = 0; i < 100; ++i) {
        w.pollEvents();
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Each test on an X server of its own, there for the whole test and gone after it.
class RealWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!display_.ok()) {
            if (underCi()) FAIL() << "Xvfb could not be started (scripts/install-deps.sh has it)";
            GTEST_SKIP() << "no Xvfb here";
        }
    }

  private:
    VirtualDisplay display_{kScreenW, kScreenH};
};

TEST_F(RealWindow, OpensAt1280x720ResizableAndF11TogglesFullscreenAndBack) {
    std::string error;
    auto window = GameWindow::open(WindowOptions{}, error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(window->videoDriver(), "x11");
    EXPECT_FALSE(window->offscreen());
    EXPECT_EQ(window->width(), 1280);
    EXPECT_EQ(window->height(), 720);
    const Uint32 flags = SDL_GetWindowFlags(window->sdlWindow());
    EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
    EXPECT_FALSE(flags & SDL_WINDOW_HIDDEN);
    // Vsync is asked for; what the window reports is what the driver agreed to (the virtual
    // framebuffer's software GL refuses a swap interval, and then frames are paced by time).
    EXPECT_EQ(window->vsync(), SDL_GL_GetSwapInterval() != 0);

    // A resize by the user reaches the drawing size.
    SDL_SetWindowSize(window->sdlWindow(), 1000, 600);
    EXPECT_TRUE(settles(*window, [&] { return window->width() == 1000; })) << window->width();
    EXPECT_EQ(window->height(), 600);

    pressF11();
    EXPECT_TRUE(settles(*window, [&] { return window->width() == kScreenW; }))
        << window->width() << "x" << window->height();
    EXPECT_TRUE(window->fullscreen());
    EXPECT_EQ(window->height(), kScreenH);

    pressF11();
    EXPECT_TRUE(settles(*window, [&] { return window->width() == 1000; })) << window->width();
    EXPECT_FALSE(window->fullscreen());
    EXPECT_EQ(window->height(), 600);
}

// A window asked for larger than the screen is fitted into it and centred, so no edge (the
// pause and fire buttons sit at the edges) is off the screen; the saved fullscreen choice
// holds from the first frame, and F11 tells the game what the player chose.
TEST_F(RealWindow, ALargeRequestIsFittedOnTheScreenAndFullscreenCanBeTheStart) {
    std::string error;
    {
        WindowOptions o;
        o.width = 1920;
        o.height = 1080;
        auto window = GameWindow::open(o, error);
        ASSERT_TRUE(window) << error;
        EXPECT_EQ(window->width(), kScreenW);
        EXPECT_EQ(window->height(), kScreenH);
        int x = -1, y = -1;
        SDL_GetWindowPosition(window->sdlWindow(), &x, &y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_FALSE(window->takeFullscreenKey()) << "no key pressed yet";
    }
    {
        WindowOptions o;
        o.width = 800;
        o.height = 600;
        o.fullscreen = true;
        auto window = GameWindow::open(o, error);
        ASSERT_TRUE(window) << error;
        EXPECT_TRUE(window->fullscreen());
        EXPECT_TRUE(settles(*window, [&] { return window->width() == kScreenW; }))
            << window->width();
        pressF11();
        EXPECT_TRUE(settles(*window, [&] { return window->width() == 800; })) << window->width();
        EXPECT_EQ(window->takeFullscreenKey(), std::optional<bool>(false)) << "F11 left it";
        EXPECT_FALSE(window->takeFullscreenKey()) << "taken once";
        int x = -1, y = -1;
        SDL_GetWindowPosition(window->sdlWindow(), &x, &y);
        EXPECT_EQ(x, (kScreenW - 800) / 2) << "centred";
        EXPECT_EQ(y, (kScreenH - 600) / 2);
    }
}

// A shown window is drawn into directly, not through a framebuffer of ours copied over each
// frame. A screenshot still reads the last frame (it waits in the back buffer until the next
// frame starts), and a new size starts black, as it did with a framebuffer of ours.
TEST_F(RealWindow, AShownWindowIsDrawnIntoAndScreenshotsReadItsLastFrame) {
    std::string error;
    WindowOptions o;
    o.width = 320;
    o.height = 180;
    auto window = GameWindow::open(o, error);
    ASSERT_TRUE(window) << error;
    EXPECT_TRUE(window->device().drawsIntoWindow());
    test::TestWorld tw;
    tw->addSystem<Renderer>(window->device());
    tw.add<Camera>("cam").object().setTag("MainCamera");
    auto& box = tw.add<MeshRenderer>("box");
    box.transform().setPosition(Vec3(0, 0, 3));
    box.setColor(Vec4(1, 0, 0, 1));
    auto centre = [&] {
        std::vector<uint8_t> rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(window->device().readPixels(rgb, w, h));
        EXPECT_EQ(w, window->width());
        EXPECT_EQ(rgb.size(), static_cast<size_t>(w) * h * 3);
        const uint8_t* p = &rgb[(static_cast<size_t>(h / 2) * w + w / 2) * 3];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    tw.frame();
    window->present();
    EXPECT_EQ(centre(), (std::vector<int>{255, 0, 0}));
    // The next frame: the cube nearer than a large one behind it shows the window's own
    // depth buffer at work.
    box.setColor(Vec4(0, 0, 1, 1));
    auto& far = tw.add<MeshRenderer>("far");
    far.transform().setPosition(Vec3(0, 0, 6));
    far.transform().setLocalScale(Vec3(4));
    far.setColor(Vec4(0, 1, 0, 1));
    tw.frame();
    window->present();
    EXPECT_EQ(centre(), (std::vector<int>{0, 0, 255}));

    SDL_SetWindowSize(window->sdlWindow(), 200, 100);
    EXPECT_TRUE(settles(*window, [&] { return window->width() == 200; })) << window->width();
    EXPECT_EQ(centre(), (std::vector<int>{0, 0, 0})) << "a new size, nothing drawn yet";
    tw.frame();
    EXPECT_EQ(centre(), (std::vector<int>{0, 0, 255}));
}

}  // namespace
}  // namespace sb
