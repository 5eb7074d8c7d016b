#pragma once

#include <string>

#include "platform/core/Object.h"
#include "platform/core/Sequence.h"

namespace sb {
class Slider;
class Text;
class World;
}  // namespace sb

// The level loading sequence: loads the gameplay scene in the background behind a bar that
// fills in 10 s of scaled time, and lets the scene show only once the bar is full and the
// load is ready. So the level appears no sooner than 10 s after the start, however fast it
// loads, and a slow load keeps the full bar up until it is ready. The level selection starts
// it (on its own component) after it has stored the chosen level:
//
//   startSequence(LevelLoading::run(world(), loadingBar, loadingText));
//
// Without a bar the sequence keeps the count itself, so the level still loads after 10 s. A
// load that fails is logged and leaves the screen as it is.
class LevelLoading {
  public:
    static constexpr float kFillSeconds = 10.0f;
    // The load holds at this progress until it may activate.
    static constexpr float kReadyProgress = 0.9f;
    static constexpr const char* kGameplayScene = "City";

    static sb::Sequence run(sb::World& world, sb::Ref<sb::Slider> loadingBar,
                            sb::Ref<sb::Text> loadingText, std::string scene = kGameplayScene);
};
