#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/math/Random.h"

namespace sb {

class World;

// The soak run of `--monkey SECONDS`: random presses on what a player can reach (a finger on
// a shown, interactable button, keys tapped and held, on-screen sticks pushed), for that much
// game time (unscaled, so a paused game still counts), with the random numbers of its seed.
// A scene that keeps the monkey in it for a long time is left for the next scene of the build
// list, so that a run covers every scene of the chain.
//
// Quitting and opening a web page are recorded instead of done, so the run goes on. At the
// end it reports what it did, the failed internal checks it saw in the log (assertions,
// null references and other errors the World caught) and the memory at start and end.
// Crashes are reported by the process itself (a sanitizer, or the signal handler here naming
// the last action).
class Monkey {
  public:
    struct Host {
        std::function<bool()> frame;  // one frame; false once the game has ended
        float frameTime = 1.0f / 60;
    };

    struct Report {
        double gameSeconds = 0;
        uint64_t frames = 0;
        uint64_t taps = 0, holds = 0, keys = 0, sticks = 0, sceneJumps = 0;
        int quits = 0;
        std::vector<std::string> pagesOpened;
        std::set<std::string> scenesVisited;
        std::vector<std::string> failures;  // log lines of failed checks, in order
        int assertions = 0, nullReferences = 0, otherErrors = 0;
        uint64_t residentAtStart = 0, residentAtEnd = 0, peakResident = 0;
        size_t objectsAtStart = 0, objectsAtEnd = 0;
        bool endedEarly = false;  // the frontend closed before the time was up
    };

    Monkey(World& world, Host host, uint64_t seed);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // Runs for `seconds` of game time; returns the exit code: 0 when no check failed, 1 else.
    int run(double seconds, std::ostream& out);
    const Report& report() const { return report_; }
    void print(std::ostream& out) const;

    // A scene the monkey has not been able to leave for this long is left for the next one.
    static constexpr double kStuckSeconds = 60;

  private:
    struct Hold;
    void act();
    void tapOrHoldButton(bool hold);
    void pressKey(bool hold);
    void pushStick();
    void releaseDue();
    void releaseAll();
    void watchScene();
    void note(const std::string& action);

    World& world_;
    Host host_;
    Random random_;
    Report report_;
    std::vector<Hold> holds_;
    uint64_t nextActionFrame_ = 0;
    int nextFinger_ = 1;
    std::string scene_;
    uint64_t sceneSince_ = 0;
    int sink_ = 0;
};

}  // namespace sb
