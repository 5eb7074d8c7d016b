#include "app/WindowFrontend.h"

#include <thread>

#include <SDL.h>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/packages/browser/Application.h"
#include "platform/render/Renderer.h"

namespace sb {

namespace {

// The first frame's length, before there is a frame to measure.
constexpr double kFirstFrameSeconds = 1.0 / 60.0;

}  // namespace

std::unique_ptr<WindowFrontend> WindowFrontend::open(const FrontendOptions& options,
                                                     std::string& error) {
    WindowOptions w;
    w.width = options.width > 0 ? options.width : kWidth;
    w.height = options.height > 0 ? options.height : kHeight;
    w.offscreen = options.offscreen;
    w.vsync = true;
#ifdef __EMSCRIPTEN__
    // A browser offers WebGL2, which is GL ES 3.0 (and the shaders' "300 es").
    w.gles = true;
#endif
    w.resizable = true;
    w.fullscreen = options.fullscreen;
    w.title = options.title;
    GameWindow::Failure failure = GameWindow::Failure::None;
    std::string why;
    auto window = GameWindow::open(w, why, &failure);
    if (!window) {
        error =
            failure == GameWindow::Failure::NoDisplay ? "there is no display to open it on" : why;
        return nullptr;
    }
    std::unique_ptr<WindowFrontend> f(new WindowFrontend());
    f->window_ = std::move(window);
    f->fixedFrameTime_ = options.fixedFrameTime;
    // Without vsync (a virtual display, a driver that refuses it) frames are held to the cap.
    f->unsyncedFrameSeconds_ = options.maxFps > 0 ? 1.0 / options.maxFps : 0.0;
    return f;
}

void WindowFrontend::attach(World& world) {
    world_ = &world;
    Input& input = Input::of(world);
    window_->setEventHook([&input](const SDL_Event& e) { input.handleSdlEvent(e); });
    int w = 0, h = 0;
    SDL_GetWindowSize(window_->sdlWindow(), &w, &h);
    input.setScreenSize(w, h);
    inputWidth_ = w;
    inputHeight_ = h;
    world.addSystem<Renderer>(window_->device());
    if (fixedFrameTime_ <= 0) {
        const Clock::time_point start = Clock::now();
        world.setRealClock(
            [start] { return std::chrono::duration<double>(Clock::now() - start).count(); });
    }
}

bool WindowFrontend::beginFrame() {
    if (!window_->pollEvents()) return false;
    // F11 is the player choosing a mode as the settings' box does: the game keeps it.
    if (auto fullscreen = window_->takeFullscreenKey()) Application::fullscreenChosen(*fullscreen);
    // The player's fullscreen setting, asked for by the game since the last frame.
    if (auto fullscreen = Application::takeFullscreenRequest()) window_->setFullscreen(*fullscreen);
    // Input hears of resizes through the window's events; a toggle to fullscreen can happen
    // without one reaching it first, so the size is checked here as well.
    int w = 0, h = 0;
    SDL_GetWindowSize(window_->sdlWindow(), &w, &h);
    if (world_ && w > 0 && h > 0 && (w != inputWidth_ || h != inputHeight_)) {
        Input::of(*world_).setScreenSize(w, h);
        inputWidth_ = w;
        inputHeight_ = h;
    }
    return true;
}

float WindowFrontend::frameTime() {
    if (fixedFrameTime_ > 0) return fixedFrameTime_;
    const Clock::time_point now = Clock::now();
    float dt = firstFrame_ ? static_cast<float>(kFirstFrameSeconds)
                           : std::chrono::duration<float>(now - lastFrame_).count();
    firstFrame_ = false;
    lastFrame_ = now;
    return dt;
}

void WindowFrontend::endFrame() {
    // An offscreen window is never seen: copying each frame into it would only cost the time
    // of a full-screen copy and a swap; the frame is only handed to the driver. Screenshots
    // read our own framebuffer.
    if (window_->offscreen())
        window_->submit();
    else
        window_->present();
#ifdef __EMSCRIPTEN__
    // The browser paces the frames (and a wait here would only spin the page).
    return;
#endif
    if (fixedFrameTime_ > 0 || window_->vsync() || unsyncedFrameSeconds_ <= 0) return;
    const auto next = lastFrame_ + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(unsyncedFrameSeconds_));
    std::this_thread::sleep_until(next);
}

bool WindowFrontend::screenshot(const std::string& file, std::string& error) {
    return window_->screenshot(file, error);
}

SB_WINDOW_FRONTEND([](const FrontendOptions& options,
                      std::string& error) -> std::unique_ptr<Frontend> {
    return WindowFrontend::open(options, error);
});

}  // namespace sb
