#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/render/GlRenderDevice.h"

struct SDL_Window;
union SDL_Event;

namespace sb {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    // Renders without a display through SDL's offscreen video driver (EGL); nothing is
    // shown, but frames can be read back for screenshots.
    bool offscreen = false;
    bool vsync = true;
    bool resizable = true;
    // Opens straight into fullscreen (a shown window only); the size above is where leaving
    // fullscreen goes.
    bool fullscreen = false;
    // An OpenGL ES 3.0 context instead of desktop OpenGL 3.3 core.
    bool gles = false;
    std::string title = "Shiftbot";
};

// The game's window and its GL context. A shown window is fitted into the usable area of its
// display and centred there (a size larger than the screen would put the window's edges off
// it). F11 toggles fullscreen. Every SDL event polled is passed to the event hook (input and
// UI take them from there).
class GameWindow {
  public:
    enum class Failure { None, NoDisplay, NoContext };

    // Null when it cannot be opened; `error` says why and `failure` what kind of trouble it
    // was (no display at all, or a display without a usable GL context).
    static std::unique_ptr<GameWindow> open(const WindowOptions& options, std::string& error,
                                            Failure* failure = nullptr);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Handles pending events; false once the window has been asked to close.
    bool pollEvents();
    void setEventHook(std::function<void(const SDL_Event&)> hook) { hook_ = std::move(hook); }

    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    // The mode F11 switched to since the last call, if it did; taking it clears it. The game
    // keeps the player's choice with it, so the settings show what F11 did.
    std::optional<bool> takeFullscreenKey() { return std::exchange(keyToggle_, std::nullopt); }
    // Shows the frame drawn since the last present: it goes to the driver now and reaches the
    // window as the next frame starts drawing (or at the next present, resize or close).
    void present();
    // Hands the frame drawn so far to the driver without showing it (offscreen). Without it,
    // nothing ever tells the driver a frame is complete, and a software driver kept queueing
    // frames, with every instance buffer they used, up to gigabytes.
    void submit();
    int64_t submits() const { return submits_; }
    // How many frames have been shown so far.
    int64_t presents() const { return presents_; }
    // Saves the last drawn frame as a PNG.
    bool screenshot(const std::string& path, std::string& error) const;

    int width() const { return device_->width(); }  // drawable pixels
    int height() const { return device_->height(); }
    bool offscreen() const { return offscreen_; }
    // Whether presenting waits for the display (false offscreen, or where the driver refused).
    bool vsync() const { return vsync_; }
    const std::string& videoDriver() const { return driver_; }
    GlRenderDevice& device() { return *device_; }
    SDL_Window* sdlWindow() const { return window_; }

  private:
    GameWindow() = default;
    void syncSize();
    // Copies the presented frame to the window and swaps, if one is waiting.
    void showPending();
    // Into (or out of) fullscreen; `windowedWidth` x `windowedHeight` is where leaving it goes.
    void setFullscreenMode(bool on, int windowedWidth, int windowedHeight);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool offscreen_ = false;
    bool fullscreen_ = false;
    std::optional<bool> keyToggle_;
    int windowedWidth_ = 0;  // the size to return to from fullscreen
    int windowedHeight_ = 0;
    bool quitRequested_ = false;
    bool vsync_ = false;
    int64_t presents_ = 0;
    int64_t submits_ = 0;
    void* lastFrameDone_ = nullptr;  // the fence of the last submitted frame (a GLsync)
    bool pending_ = false;           // a presented frame not yet copied to the window
    std::string driver_;
    std::unique_ptr<GlRenderDevice> device_;
    std::function<void(const SDL_Event&)> hook_;
};

}  // namespace sb
