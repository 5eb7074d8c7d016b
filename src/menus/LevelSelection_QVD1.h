#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

// The world selection: opens as many world buttons as "LevelOpen" allows (at most the level
// table's worlds), stores the chosen
// world in GlobalScripts::CurrMissionIndex and loads the level selection.
class LevelSelection_QVD1 : public sb::Behaviour {
  public:
    // A world button's lock picture.
    static constexpr int kLockChild = 0;

    // Entry i is world i + 1: a button with its lock picture as child 0.
    std::vector<sb::Ref<sb::SceneObject>> levelsContent;
    int32_t levelOpen = 0;

    // World button i passes i.
    void SelectMission(int index);
    void OnBtnBack();

    void onCreate() override;
    void onFrame() override;
};
