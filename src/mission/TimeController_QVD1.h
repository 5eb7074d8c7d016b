#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace sb {
class Text;
}

// The level's countdown on the main camera. Disabled until the mission starts; its first run
// loads the level's time limit from the level table, and each frame it shows the remaining
// time as a clock and asks for the time-up dialog once the time has run out.
class TimeController_QVD1 : public sb::Behaviour {
  public:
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

    void onStart() override;
    void onFrame() override;

  private:
    void loopMusic();
    int currentLevel() const;
    void showClock(const std::string& text);
};
