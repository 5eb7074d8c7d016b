#pragma once

#include <functional>
#include <optional>

namespace sb {

// Quitting: the game asks, the main loop looks once per frame and leaves cleanly. The store
// needs no flush: every write is already durable.
class Application {
  public:
    static void quit();
    static bool quitRequested();
    static void clearQuitRequest();  // a new run (tests, a restarted loop)

    // Fullscreen or windowed: the game asks, the window takes the request at its next frame
    // (a run without a window never takes it).
    static void requestFullscreen(bool on);
    // The request not yet taken, if any; taking it clears it.
    static std::optional<bool> takeFullscreenRequest();
    // The player switched the window's mode outside the game's own settings (F11): whoever
    // keeps the setting hears of it (the listener set last; none to forget it).
    static void fullscreenChosen(bool on);
    static void onFullscreenChosen(std::function<void(bool)> listener);
};

}  // namespace sb
