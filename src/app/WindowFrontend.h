#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "app/Frontend.h"
#include "platform/render/GameWindow.h"

namespace sb {

class Renderer;

// The game in a window (1280 x 720, resizable, F11 for fullscreen, vsync), or on an offscreen
// surface for screenshots without a display. Polls the window's events into Input, draws the
// World with the renderer and presents each frame.
class WindowFrontend : public Frontend {
  public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    // Null, with `error` saying why, when no window can be opened.
    static std::unique_ptr<WindowFrontend> open(const FrontendOptions& options, std::string& error);

    void attach(World& world) override;
    bool beginFrame() override;
    float frameTime() override;
    void endFrame() override;
    bool canScreenshot() const override { return true; }
    bool screenshot(const std::string& file, std::string& error) override;

    GameWindow& window() { return *window_; }

  private:
    using Clock = std::chrono::steady_clock;
    WindowFrontend() = default;

    std::unique_ptr<GameWindow> window_;
    World* world_ = nullptr;
    float fixedFrameTime_ = 0;
    double unsyncedFrameSeconds_ = 0;  // the shortest frame without vsync; 0: no cap
    Clock::time_point lastFrame_{};
    bool firstFrame_ = true;
    int inputWidth_ = 0, inputHeight_ = 0;
};

}  // namespace sb
