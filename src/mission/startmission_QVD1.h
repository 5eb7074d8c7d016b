#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Sequence.h"

namespace sb {
class AudioClip;
class Text;
}  // namespace sb

// Opens a level: holds the game, shows the briefing dialog with the level's line, and on the
// dialog's start button hands over to play (timer on, follow camera on the chosen robot, HUD
// shown, time at normal speed).
class startmission_QVD1 : public sb::Behaviour {
  public:
    // How the follow camera trails the robot once play starts.
    static constexpr float kCameraDistance = 41.12f;
    static constexpr float kCameraHeight = 7.0f;

    sb::Ref<sb::SceneObject> missionDialoge;
    std::vector<sb::Ref<sb::SceneObject>> maincam;  // camera target per robot index
    sb::Ref<sb::Text> statementtxt;
    sb::Asset<sb::AudioClip> btnsound;
    // A dialog holds the game: while set, the back key does not pause. Every dialog sets it;
    // only resuming from the pause dialog clears it. It lives for the whole process.
    static inline bool again = true;

    // Bound to the briefing dialog's start button.
    void StartMission();
    // Starts the opening sequence (line, then the dialog a frame later), as the first run
    // does; for content and automation.
    void startMissionstart();

    void onEnable() override;
    void onStart() override;
    void onAfterFrame() override;

  private:
    sb::Sequence missionstart();
    void hold();

    // The game is held behind the briefing: from this component's enable until StartMission.
    bool held_ = false;
    bool holdAfterFirstRun_ = false;
};
