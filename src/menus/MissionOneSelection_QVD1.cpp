/*
 * Runs the level selection for the world chosen on the previous screen. GlobalScripts carries the
 * choice in, the saved count for that world decides how many buttons open, and onFrame shows the
 * matching panel and opens them. A press stores the level, checks that the gameplay scene can be
 * loaded and hands over to the LevelLoading sequence, which drives the bar. From then on further
 * presses are ignored.
 */
#include "menus/MissionOneSelection_QVD1.h"

#include "menus/LevelLoading.h"
#include "menus/MenuEntries.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "state/GlobalScripts.h"
#include "state/LevelTable.h"
#include "state/PrefsKeys.h"

using namespace sb;

// The world panels and button lists are optional while the loading widgets are required, so a
// scene may leave out a world's panel.
SB_REFLECT(MissionOneSelection_QVD1, sb::Behaviour) {
    r.required("loading", &MissionOneSelection_QVD1::loading)
        .describe("The loading panel shown while the gameplay scene loads");
    r.field("mission1", &MissionOneSelection_QVD1::mission1)
        .describe("World 1's panel of level buttons");
    r.field("mission2", &MissionOneSelection_QVD1::mission2)
        .describe("World 2's panel of level buttons");
    r.field("mission3", &MissionOneSelection_QVD1::mission3)
        .describe("World 3's panel of level buttons");
    r.field("mission4", &MissionOneSelection_QVD1::mission4)
        .describe("World 4's panel of level buttons");
    r.field("levelsContent1", &MissionOneSelection_QVD1::levelsContent1)
        .describe(
            "World 1's level buttons: entry j is its level j + 1, its lock picture as child 1");
    r.field("levelsContent2", &MissionOneSelection_QVD1::levelsContent2)
        .describe(
            "World 2's level buttons: entry j is its level j + 1, its lock picture as child 1");
    r.field("levelsContent3", &MissionOneSelection_QVD1::levelsContent3)
        .describe(
            "World 3's level buttons: entry j is its level j + 1, its lock picture as child 1");
    r.field("levelsContent4", &MissionOneSelection_QVD1::levelsContent4)
        .describe(
            "World 4's level buttons: entry j is its level j + 1, its lock picture as child 1");
    r.field("levelOpen", &MissionOneSelection_QVD1::levelOpen)
        .describe(
            "Levels open in the chosen world, read from its key (\"Tank1\"..\"Tank4\", clamped)");
    r.required("loadingBar", &MissionOneSelection_QVD1::loadingBar)
        .describe("The loading panel's bar, the load's progress");
    r.required("loadingText", &MissionOneSelection_QVD1::loadingText)
        .describe("The loading panel's percentage label");
    r.field("once", &MissionOneSelection_QVD1::once)
        .describe(
            "World 1's buttons have been opened (they are opened once; the others every frame)");
    r.op("SelectLevel", &MissionOneSelection_QVD1::SelectLevel)
        .describe(
            "Stores level N (0-19, 5 x world + place) as the level to play and loads the gameplay "
            "scene");
    r.op("OnBtnBack", &MissionOneSelection_QVD1::OnBtnBack).describe("Back to the world selection");
}

// Turns the index, which counts from 0, into a world number counting from 1: index 2 is world 3.
// Because no world is numbered 0, that value can stand for "none", which the callers test for.
int32_t MissionOneSelection_QVD1::chosenWorld() const {
    const int32_t w = GlobalScripts::CurrMissionIndex + 1;
    return LevelTable::of(world()).hasWorld(w) ? w : 0;
}

// Has cases for four worlds only. If the level table had a fifth, this would return null, so
// callers must test the result.
SceneObject* MissionOneSelection_QVD1::panelOf(int32_t w) const {
    switch (w) {
        case 1:
            return mission1.get();
        case 2:
            return mission2.get();
        case 3:
            return mission3.get();
        case 4:
            return mission4.get();
        default:
            return nullptr;
    }
}

// Paired with panelOf: both switches need the same cases, or a world would show a panel whose
// buttons never open.
const std::vector<Ref<SceneObject>>* MissionOneSelection_QVD1::levelsOf(int32_t w) const {
    switch (w) {
        case 1:
            return &levelsContent1;
        case 2:
            return &levelsContent2;
        case 3:
            return &levelsContent3;
        case 4:
            return &levelsContent4;
        default:
            return nullptr;
    }
}

// Fixes the open count for this visit. With 5 levels per world, a saved 9 becomes 5 and is written
// back, and a world never played gets its first level.
void MissionOneSelection_QVD1::onStart() {
    world().setTimeScale(1);
    // A world index that is no world of the level table opens nothing: levelOpen stays 0.
    if (const int32_t w = chosenWorld())
        levelOpen = menus::clampStoredCount(PrefsKeys::tank(w), 1,
                                            LevelTable::of(world()).levelsPerWorld());
}

void MissionOneSelection_QVD1::onFrame() {
    const int32_t w = chosenWorld();
    if (w != 0) {
        // The other worlds' panels are not switched off here; they stay as the scene has them.
        if (SceneObject* panel = panelOf(w)) panel->setActive(true);
        // World 1's buttons are opened once; the others every frame. Either way the open
        // buttons stay open.
        const std::vector<Ref<SceneObject>>* levels = levelsOf(w);
        // The flag holds back only world 1; for the other worlds the left side is true and `once`
        // is never consulted.
        if (levels && (w != 1 || !once)) {
            menus::openEntries(*levels, levelOpen, kLockChild);
            // Set only after something could be opened. With a count of 0 the call above does
            // nothing, and setting the flag then would leave world 1's buttons closed for good.
            if (w == 1 && levelOpen > 0) once = true;
        }
    }
    // The back key leaves this screen on Android only; desktop players use the back button.
    if (Input::platform() == Platform::Android && Input::of(world()).getKeyUp(Key::Escape))
        SceneManager::of(world()).loadScene(2);
}

void MissionOneSelection_QVD1::SelectLevel(int index) {
    // One load at a time: a second press while the bar fills would start a second load.
    if (loadStarted_) return;
    // The loading bar fills in scaled time, so a time scale of 0 would keep it from ever filling.
    world().setTimeScale(1);
    // Stored before the sequence starts, because the sequence is told which scene to load but not
    // which level was picked.
    GlobalScripts::CurrLevelIndex = index;
    // A gameplay scene missing from the build would leave the loading panel up for good:
    // the screen stays as it is, so the player can still go back.
    const BuildList& build = SceneManager::of(world()).buildList();
    // Refuses both a name that is not in the build list and an entry that has no file behind it.
    const BuildList::Entry* city = build.at(build.indexOf(LevelLoading::kGameplayScene));
    if (!city || city->file.empty()) {
        log(std::string("cannot load ") + LevelLoading::kGameplayScene);
        return;
    }
    // Set only once the build check has passed, so a refused press does not block the next one.
    loadStarted_ = true;
    if (SceneObject* panel = loading.get()) panel->setActive(true);
    // The scene argument is left to its default, kGameplayScene, the same name that was looked up
    // above; passing another would bypass that check.
    startSequence(LevelLoading::run(world(), loadingBar, loadingText));
}

// Loaded by name, so this step does not depend on the order of the build list.
void MissionOneSelection_QVD1::OnBtnBack() {
    SceneManager::of(world()).loadScene("Mode");
}
