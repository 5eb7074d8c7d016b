#pragma once

#include <functional>
#include <string>

#include "platform/core/World.h"
#include "platform/store/Store.h"

namespace sb {

// Saves the current store (Prefs) at the points of the frame where its changes are made: after
// the frame's behaviours and destroy queue, before a scene switch, and again before the frame
// is drawn. A save that failed is tried again at most once a second of the world's real time.
// After each of these points, watchers learn whether the store's problem() changed.
class SaveSystem : public WorldSystem {
  public:
    static SaveSystem& of(World& world);

    void onChangesDone(World& world) override;

    // Called with the store's problem() (empty once saving works) whenever it changes, and
    // once when the watcher is set.
    void watch(std::function<void(const std::string& problem)> watcher);

  private:
    void report();

    std::function<void(const std::string&)> watcher_;
    // What the watcher was last told about, so that a frame that changes nothing costs no text.
    const Store* store_ = nullptr;
    int saving_ = 0;
    int failure_ = 0;
};

}  // namespace sb
