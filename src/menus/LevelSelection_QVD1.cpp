#include "menus/LevelSelection_QVD1.h"

#include "menus/MenuEntries.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "state/GlobalScripts.h"
#include "state/LevelTable.h"
#include "state/PrefsKeys.h"

using namespace sb;

SB_REFLECT(LevelSelection_QVD1, sb::Behaviour) {
    r.field("levelsContent", &LevelSelection_QVD1::levelsContent);
    r.field("levelOpen", &LevelSelection_QVD1::levelOpen);
    r.op("SelectMission", &LevelSelection_QVD1::SelectMission);
    r.op("OnBtnBack", &LevelSelection_QVD1::OnBtnBack);
}

void LevelSelection_QVD1::onCreate() {
    levelOpen =
        menus::clampStoredCount(PrefsKeys::LevelOpen, 1, LevelTable::of(world()).worldCount());
}

void LevelSelection_QVD1::onFrame() {
    menus::openEntries(levelsContent, levelOpen, kLockChild);
}

void LevelSelection_QVD1::SelectMission(int index) {
    // An index that is no world still reaches the level selection, which then opens nothing
    // and leaves only its back button.
    GlobalScripts::CurrMissionIndex = index;
    SceneManager::of(world()).loadScene("Level");
}

void LevelSelection_QVD1::OnBtnBack() {
    SceneManager& scenes = SceneManager::of(world());
    scenes.loadScene(scenes.activeBuildIndex() - 1);
}
