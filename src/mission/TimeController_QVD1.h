#pragma once

#include <array>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace sb {
class Text;
}

// The level's countdown on the main camera. Disabled until the mission starts; its first run
// loads the level's time limit, and each frame it shows the remaining time as a clock and
// asks for the time-up dialog once the time has run out.
class TimeController_QVD1 : public sb::Behaviour {
  public:
    // Seconds per level index; levels 12 and 19 are short on purpose.
    static constexpr std::array<int, 20> kTimeLimits = {200, 250, 300, 300, 300, 300, 300,
                                                        300, 300, 300, 200, 200, 20,  300,
                                                        300, 300, 300, 200, 200, 20};

    sb::Ref<sb::Text> timeTM;
    float timeToCompleteLevel = 0;
    static inline bool isTimeOver = false;
    static inline bool isGamePaused = false;
    sb::Ref<sb::SceneObject> buttonPaused;
    sb::Ref<sb::SceneObject> GameControls;
    sb::Ref<sb::SceneObject> zoomSprite;

    // Bound to the on-screen pause button.
    void Pasue();

    // "MM:SS" of a remaining time in seconds, as the clock shows it.
    static std::string clockText(float seconds);
    // The limit of a level index; an index outside the table gives -1.
    static int timeLimitFor(int levelIndex);

    void onStart() override;
    void onFrame() override;

  private:
    void loopMusic();
    int currentLevel() const;
    void showClock(const std::string& text);

    std::array<int, 20> timeToCompleteLevels = kTimeLimits;
};
