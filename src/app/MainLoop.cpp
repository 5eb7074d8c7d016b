#include "app/MainLoop.h"

#include <utility>

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>
#endif

namespace sb {

#ifdef __EMSCRIPTEN__

namespace {

struct Loop {
    std::function<bool()> step;
    std::function<void()> finish;
};

Loop& loop() {
    static Loop l;
    return l;
}

void browserFrame() {
    Loop& l = loop();
    if (l.step()) return;
    emscripten_cancel_main_loop();
    if (l.finish) l.finish();
    emscripten_force_exit(0);
}

// clang-format off
EM_JS(int, sbInBrowserPage, (), { return typeof window !== 'undefined' ? 1 : 0; });
// Returns at the browser's next display frame (the page is linked with Asyncify, which lets
// this wait give the page back to the browser and come back).
EM_ASYNC_JS(void, sbNextAnimationFrame, (), {
    await new Promise((resolve) => requestAnimationFrame(() => resolve()));
});
// clang-format on

}  // namespace

// The page calls this for the phone's back gesture (down, then up a moment later): the same
// key as a phone's back button, which the game's input takes as Escape.
extern "C" EMSCRIPTEN_KEEPALIVE void sbBackKey(int down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SDLK_AC_BACK;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    SDL_PushEvent(&e);
}

void MainLoop::run(std::function<bool()> step, std::function<void()> finish) {
    loop() = {std::move(step), std::move(finish)};
    // 0: at the browser's display rate (requestAnimationFrame); true: this call does not
    // return, so the caller's stack (the World and everything the step reaches) stays as it is.
    emscripten_set_main_loop(browserFrame, 0, 1);
}

bool MainLoop::inBrowserPage() {
    static const bool page = sbInBrowserPage() != 0;
    return page;
}

void MainLoop::yieldToBrowser() {
    // At the display's pace, as the page's own loop runs: a shorter wait (a zero timeout)
    // keeps the page so busy that the browser draws and delivers input only now and then,
    // and a picture of the page waits minutes for a frame in a level. The node build has no
    // page to give back to.
    if (inBrowserPage()) sbNextAnimationFrame();
}

#else

void MainLoop::run(std::function<bool()> step, std::function<void()> finish) {
    while (step()) {
    }
    if (finish) finish();
}

void MainLoop::yieldToBrowser() {}

bool MainLoop::inBrowserPage() {
    return false;
}

#endif

}  // namespace sb
