#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

namespace sb {
class AudioClip;
}

// A level screen of world 2 alone: opens as many level buttons as "Tank2" allows and loads
// "The City 1" ten seconds after a level is chosen.
class MissionTwoSelection_QVD1 : public sb::Behaviour {
  public:
    // The world whose levels this screen shows.
    static constexpr int32_t kWorld = 2;
    static constexpr int kLockChild = 0;
    // How long the loading panel shows before the level loads, in seconds of scaled time.
    static constexpr float kLoadingSeconds = 10.0f;

    sb::Ref<sb::SceneObject> loading;
    sb::Asset<sb::AudioClip> buttonSound;
    int32_t levelOpen = 0;
    std::vector<sb::Ref<sb::SceneObject>> levelsContent;
    bool once = false;

    void SelectLevel(int index);
    // Delayed call: loads the level.
    void OnLoading();
    void OnBtnBack();

    void onStart() override;
    void onFrame() override;

  private:
    void click();
};
