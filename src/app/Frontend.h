#pragma once

#include <functional>
#include <memory>
#include <string>

namespace sb {

class World;

struct FrontendOptions {
    bool offscreen = false;  // render without a display (for screenshots)
    // Each frame lasts exactly this long when > 0 (headless and offscreen runs, which repeat
    // exactly); 0: frames take the time they take on the wall clock.
    float fixedFrameTime = 0;
    // Without vsync a window's frames are held to this rate rather than spinning the CPU;
    // 0: no cap (to measure what the machine can draw).
    int maxFps = 60;
    std::string title = "Shiftbot";
    int width = 1280;  // the window or offscreen surface, in pixels
    int height = 720;
    bool fullscreen = false;  // the player's saved choice: open in fullscreen
};

// What the main loop runs the World on: a window (or an offscreen surface), or nothing at all.
// The loop is, once per frame:
//   if (!frontend.beginFrame()) stop;     // platform events; false once the window closes
//   world.frame(frontend.frameTime());
//   frontend.endFrame();                  // draw and present
// The windowed frontend lives with the renderer and registers itself here with
// SB_WINDOW_FRONTEND, so the application needs no change when it arrives; headless runs use
// HeadlessFrontend.
class Frontend {
  public:
    virtual ~Frontend() = default;
    // Called once the World exists: add the systems it drives (renderer, input events) and,
    // for wall-clock runs, the World's real clock.
    virtual void attach(World&) {}
    virtual bool beginFrame() = 0;
    virtual float frameTime() = 0;
    virtual void endFrame() {}
    // Saves the last drawn frame as a PNG; runs without a renderer say why not.
    virtual bool canScreenshot() const { return false; }
    virtual bool screenshot(const std::string& file, std::string& error);

    using Factory =
        std::function<std::unique_ptr<Frontend>(const FrontendOptions&, std::string& error)>;
    static void registerWindowed(Factory factory);
    // Null until a windowed frontend is linked in.
    static const Factory& windowed();
};

}  // namespace sb

// Registers the windowed frontend from a static initialiser in its .cpp:
//   SB_WINDOW_FRONTEND([](const sb::FrontendOptions& o, std::string& err) { ... });
#define SB_WINDOW_FRONTEND(fn)                                      \
    [[maybe_unused]] static const bool sbWindowFrontendRegistered = \
        (::sb::Frontend::registerWindowed(fn), true)
