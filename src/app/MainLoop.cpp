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
    // The page is linked with Asyncify, which lets this wait return to the browser and come
    // back; the node build is not, and has no page to give back to.
    if (inBrowserPage()) emscripten_sleep(0);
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
