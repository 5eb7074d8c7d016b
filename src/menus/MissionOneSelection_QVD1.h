#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace sb {
class Slider;
class Text;
}  // namespace sb

// The level selection of every world: shows the chosen world's panel, opens as many of its
// level buttons as the world's open-level key allows, stores the chosen level in
// GlobalScripts::CurrLevelIndex and loads the gameplay scene behind the loading bar.
class MissionOneSelection_QVD1 : public sb::Behaviour {
  public:
    // A level button's lock picture.
    static constexpr int kLockChild = 1;

    sb::Ref<sb::SceneObject> loading;
    sb::Ref<sb::SceneObject> mission1;
    sb::Ref<sb::SceneObject> mission2;
    sb::Ref<sb::SceneObject> mission3;
    sb::Ref<sb::SceneObject> mission4;
    // Entry j of world w's list is its level j + 1: a button with its lock picture as child 1.
    // The screen has room for four worlds; a world beyond them has no panel and no buttons.
    std::vector<sb::Ref<sb::SceneObject>> levelsContent1;
    std::vector<sb::Ref<sb::SceneObject>> levelsContent2;
    std::vector<sb::Ref<sb::SceneObject>> levelsContent3;
    std::vector<sb::Ref<sb::SceneObject>> levelsContent4;
    int32_t levelOpen = 0;
    sb::Ref<sb::Slider> loadingBar;
    sb::Ref<sb::Text> loadingText;
    bool once = false;

    // Each level button passes its global level number: its world's first level + its place
    // in the world - 1.
    void SelectLevel(int index);
    void OnBtnBack();

    void onStart() override;
    void onFrame() override;

  private:
    // The chosen world, from 1; 0 when CurrMissionIndex names no world of the level table.
    int32_t chosenWorld() const;
    sb::SceneObject* panelOf(int32_t world) const;
    const std::vector<sb::Ref<sb::SceneObject>>* levelsOf(int32_t world) const;

    bool loadStarted_ = false;
};
