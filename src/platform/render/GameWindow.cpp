#include "platform/render/GameWindow.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <SDL.h>

#include "platform/render/Gl.h"
#include "platform/render/PngWriter.h"
#include "platform/render/WindowFit.h"

namespace sb {
namespace {

// Drivers that open no visible window: used only when asked for by name.
bool isHeadlessDriver(const char* name) {
    return std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 ||
           std::strcmp(name, "evdev") == 0;
}

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Starts SDL's video with a driver that can show a window. Returns false when there is none:
// SDL would otherwise fall back to its offscreen driver and run invisibly.
bool startVideo(bool offscreen, std::string& driver, std::string& error) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (offscreen != (driver == "offscreen")) {
            error = "video is already running with the " + driver + " driver";
            return false;
        }
        SDL_InitSubSystem(SDL_INIT_VIDEO);  // one more reference for this window
        return true;
    }
    std::vector<std::string> candidates;
    if (offscreen) {
        candidates.push_back("offscreen");
    } else if (envSet("SDL_VIDEODRIVER")) {
        candidates.push_back(std::getenv("SDL_VIDEODRIVER"));  // the user's choice stands
    } else {
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
            const char* name = SDL_GetVideoDriver(i);
            if (isHeadlessDriver(name)) continue;
            // Without a runtime directory the Wayland client library only complains on
            // stderr before failing; skip it quietly.
            if (std::strcmp(name, "wayland") == 0 && !envSet("WAYLAND_DISPLAY") &&
                !envSet("XDG_RUNTIME_DIR"))
                continue;
            candidates.push_back(name);
        }
    }
    for (const std::string& name : candidates) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, name.c_str());
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            driver = SDL_GetCurrentVideoDriver();
            return true;
        }
        error = SDL_GetError();
    }
    if (candidates.empty()) error = "no video driver can open a window here";
    return false;
}

}  // namespace

std::unique_ptr<GameWindow> GameWindow::open(const WindowOptions& options, std::string& error,
                                             Failure* failure) {
    auto fail = [&](Failure kind, std::string why) -> std::unique_ptr<GameWindow> {
        error = std::move(why);
        if (failure) *failure = kind;
        return nullptr;
    };
    if (failure) *failure = Failure::None;

    std::string driver, why;
    if (!startVideo(options.offscreen, driver, why))
        return fail(Failure::NoDisplay, "no display: " + why);
    std::unique_ptr<GameWindow> w(new GameWindow());
    w->offscreen_ = options.offscreen;
    w->driver_ = driver;

    SDL_GL_ResetAttributes();
    if (options.gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // A shown desktop window is drawn into directly (a copy from a framebuffer of ours each
    // frame cost a software driver a full-screen pass) and needs a depth buffer of its own;
    // offscreen, and in a browser, the game draws into its own framebuffer.
    const bool intoWindow = !options.offscreen && !options.gles;
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, intoWindow ? 24 : 0);

    Uint32 flags = SDL_WINDOW_OPENGL | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
    if (options.offscreen) flags |= SDL_WINDOW_HIDDEN;
    int width = options.width > 0 ? options.width : 1280;
    int height = options.height > 0 ? options.height : 720;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    SDL_Rect area{};
    const bool fits = !options.offscreen && SDL_GetDisplayUsableBounds(0, &area) == 0;
    if (fits) {
        const ScreenRect r = fitWindow(width, height, {area.x, area.y, area.w, area.h});
        x = r.x;
        y = r.y;
        width = r.width;
        height = r.height;
    }
    w->window_ = SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags);
    if (!w->window_)
        return fail(Failure::NoContext, std::string("cannot open a window: ") + SDL_GetError());
    WindowBorders b;
    if (fits && SDL_GetWindowBordersSize(w->window_, &b.top, &b.left, &b.bottom, &b.right) == 0 &&
        (b.top | b.left | b.bottom | b.right) != 0) {
        // The window manager's frame is known only now: fit again with it.
        const ScreenRect r = fitWindow(width, height, {area.x, area.y, area.w, area.h}, b);
        SDL_SetWindowSize(w->window_, r.width, r.height);
        SDL_SetWindowPosition(w->window_, r.x, r.y);
        width = r.width;
        height = r.height;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        return fail(Failure::NoContext, std::string(options.gles ? "no OpenGL ES 3.0 context: "
                                                                 : "no OpenGL 3.3 core context: ") +
                                            SDL_GetError());
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    if (!options.offscreen && options.vsync) {
        // Adaptive sync where there is one, else plain vsync.
        w->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        SDL_GL_SetSwapInterval(0);
    }

    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(w->window_, &dw, &dh);
    // A window without the depth buffer asked for is drawn through our own framebuffer.
    int depthBits = 0;
    const bool direct =
        intoWindow && SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits) == 0 && depthBits >= 16;
    w->device_ = GlRenderDevice::create(options.gles, dw > 0 ? dw : width, dh > 0 ? dh : height,
                                        why, direct);
    if (!w->device_) return fail(Failure::NoContext, "cannot set up rendering: " + why);
    // The player's saved choice, before anything is drawn.
    if (options.fullscreen && !options.offscreen) w->setFullscreenMode(true, width, height);
    GameWindow* self = w.get();
    w->device_->setBeforeDraw([self] { self->showPending(); });
    return w;
}

GameWindow::~GameWindow() {
    if (context_) {
        SDL_GL_MakeCurrent(window_, context_);
        if (lastFrameDone_) glDeleteSync(static_cast<GLsync>(lastFrameDone_));
        device_.reset();  // its GL objects go while the context is still there
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GameWindow::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (hook_) hook_(e);
        switch (e.type) {
            case SDL_QUIT:
                quitRequested_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE &&
                    e.window.windowID == SDL_GetWindowID(window_))
                    quitRequested_ = true;
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                    setFullscreen(!fullscreen_);
                    keyToggle_ = fullscreen_;
                }
                break;
            default:
                break;
        }
    }
    syncSize();
    return !quitRequested_;
}

void GameWindow::setFullscreen(bool on) {
    if (offscreen_ || on == fullscreen_) return;
    int w = 0, h = 0;
    if (on) SDL_GetWindowSize(window_, &w, &h);
    setFullscreenMode(on, w, h);
}

void GameWindow::setFullscreenMode(bool on, int windowedWidth, int windowedHeight) {
    if (on) {
        windowedWidth_ = windowedWidth;
        windowedHeight_ = windowedHeight;
    }
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        fullscreen_ = on;
        // Without a window manager nobody gives the window its old size back, and it would
        // stay as large as the screen.
        if (!on && windowedWidth_ > 0 && windowedHeight_ > 0)
            SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    }
    syncSize();
}

void GameWindow::syncSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // A minimised window reports nothing useful; keep the last size.
    if (w <= 0 || h <= 0 || (w == device_->width() && h == device_->height())) return;
    // The frame waiting to be shown is in the framebuffer that is about to go.
    showPending();
    device_->resize(w, h);
}

void GameWindow::present() {
    // Nothing was drawn since the last present: that frame is still the one to show.
    showPending();
    // Hand the frame to the driver without waiting for it. It is swapped to the screen (and
    // first copied to the window, if it was drawn into our own framebuffer) when the next
    // frame starts drawing, so the game's next frame runs on this thread while the driver
    // finishes this one (a swap now would wait for it).
    glFlush();
    pending_ = true;
    ++presents_;
}

void GameWindow::showPending() {
    if (!pending_) return;
    pending_ = false;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w > 0 && h > 0) device_->blitToWindow(w, h);
    SDL_GL_SwapWindow(window_);
}

void GameWindow::submit() {
    // One frame in flight, as a swap would keep it: the frame before this one must be done
    // before the game goes on to draw the next.
    if (lastFrameDone_) {
        glClientWaitSync(static_cast<GLsync>(lastFrameDone_), GL_SYNC_FLUSH_COMMANDS_BIT,
                         GL_TIMEOUT_IGNORED);
        glDeleteSync(static_cast<GLsync>(lastFrameDone_));
    }
    lastFrameDone_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    ++submits_;
}

bool GameWindow::screenshot(const std::string& path, std::string& error) const {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    if (!device_->readPixels(rgb, w, h)) {
        error = "cannot read the frame back";
        return false;
    }
    return writePng(path, w, h, 3, rgb.data(), error);
}

}  // namespace sb
