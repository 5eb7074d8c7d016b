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

// A level screen of world 3 alone: opens as many level buttons as "Tank3" allows; each of
// its six level buttons stores its level and loads "The City 3" at once.
class MissionThreeSelection_QVD1 : public sb::Behaviour {
  public:
    // The world whose levels this screen shows: button k plays its first level + k - 1.
    static constexpr int32_t kWorld = 3;
    static constexpr int kLockChild = 0;

    sb::Ref<sb::SceneObject> loading;
    sb::Asset<sb::AudioClip> buttonSound;
    int32_t levelOpen = 0;
    std::vector<sb::Ref<sb::SceneObject>> levelsContent;

    void OnBtnLevel1();
    void OnBtnLevel2();
    void OnBtnLevel3();
    void OnBtnLevel4();
    void OnBtnLevel5();
    void OnBtnLevel6();
    // Shows the loading panel.
    void OnLoading();
    void OnBtnBack();

    void onStart() override;
    void onFrame() override;

  private:
    // Plays the level of button `button` (1-6); a button beyond the last level does nothing.
    void playButton(int32_t button);
    void click();
};
