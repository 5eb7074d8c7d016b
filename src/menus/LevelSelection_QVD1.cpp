/*
 * Runs the world selection screen. The number of open worlds is read once on creation and applied
 * to the buttons every frame; a press records the chosen world in GlobalScripts before loading the
 * scene in which MissionOneSelection_QVD1 reads it.
 */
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
    r.field("levelsContent", &LevelSelection_QVD1::levelsContent)
        .describe("The world buttons: entry i is world i + 1, its lock picture as child 0");
    r.field("levelOpen", &LevelSelection_QVD1::levelOpen)
        .describe("Worlds open, read from \"LevelOpen\" (clamped) at the first run");
    r.op("SelectMission", &LevelSelection_QVD1::SelectMission)
        .describe("Stores world N (0-3) as the chosen world and loads the level selection");
    r.op("OnBtnBack", &LevelSelection_QVD1::OnBtnBack).describe("Back to the robot selection");
}

void LevelSelection_QVD1::onCreate() {
    // The lower limit of 1 keeps the first world open even when nothing has been saved yet.
    levelOpen =
        menus::clampStoredCount(PrefsKeys::LevelOpen, 1, LevelTable::of(world()).worldCount());
}

// Opening is repeatable, so running it each frame does no harm; nothing here locks an entry again.
void LevelSelection_QVD1::onFrame() {
    menus::openEntries(levelsContent, levelOpen, kLockChild);
}

void LevelSelection_QVD1::SelectMission(int index) {
    // An index that is no world still reaches the level selection, which then opens nothing
    // and leaves only its back button.
    GlobalScripts::CurrMissionIndex = index;
    SceneManager::of(world()).loadScene("Level");
}

// Goes back by build order: from index 3 it loads index 2. The robot selection therefore has to
// stand directly before this scene in the build list.
void LevelSelection_QVD1::OnBtnBack() {
    SceneManager& scenes = SceneManager::of(world());
    scenes.loadScene(scenes.activeBuildIndex() - 1);
}
