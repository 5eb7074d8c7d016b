#pragma once

namespace sb {

// Quitting: the game asks, the main loop looks once per frame and leaves cleanly. The store
// needs no flush: every write is already durable.
class Application {
  public:
    static void quit();
    static bool quitRequested();
    static void clearQuitRequest();  // a new run (tests, a restarted loop)
};

}  // namespace sb
