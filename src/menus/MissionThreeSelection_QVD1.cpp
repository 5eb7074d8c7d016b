/*
 * Runs one world's level screen, from the stored open-level count to the load of the gameplay
 * scene. onStart reads the count once into levelOpen; onFrame applies it to the button list and
 * polls the Escape key. The six button handlers differ only in the number they pass to playButton,
 * which turns it into a global level number, publishes that in GlobalScripts::CurrLevelIndex and
 * loads the scene. A level the table does not hold stops there, before any sound, panel or load.
 */
#include "menus/MissionThreeSelection_QVD1.h"

#include "menus/MenuEntries.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "state/GlobalScripts.h"
#include "state/LevelTable.h"
#include "state/PrefsKeys.h"

using namespace sb;

SB_REFLECT(MissionThreeSelection_QVD1, sb::Behaviour) {
    r.required("loading", &MissionThreeSelection_QVD1::loading).describe("The loading panel");
    r.field("buttonSound", &MissionThreeSelection_QVD1::buttonSound)
        .describe("Click of the level buttons");
    r.field("levelOpen", &MissionThreeSelection_QVD1::levelOpen)
        .describe("Levels open in world 3, read from \"Tank3\" (clamped)");
    r.field("levelsContent", &MissionThreeSelection_QVD1::levelsContent)
        .describe("The level buttons, each with its lock picture as child 0");
    r.op("OnBtnLevel1", &MissionThreeSelection_QVD1::OnBtnLevel1)
        .describe("Plays world 3's level 1 (\"The City 3\")");
    r.op("OnBtnLevel2", &MissionThreeSelection_QVD1::OnBtnLevel2)
        .describe("Plays world 3's level 2 (\"The City 3\")");
    r.op("OnBtnLevel3", &MissionThreeSelection_QVD1::OnBtnLevel3)
        .describe("Plays world 3's level 3 (\"The City 3\")");
    r.op("OnBtnLevel4", &MissionThreeSelection_QVD1::OnBtnLevel4)
        .describe("Plays world 3's level 4 (\"The City 3\")");
    r.op("OnBtnLevel5", &MissionThreeSelection_QVD1::OnBtnLevel5)
        .describe("Plays world 3's level 5 (\"The City 3\")");
    r.op("OnBtnLevel6", &MissionThreeSelection_QVD1::OnBtnLevel6)
        .describe("Plays world 3's sixth button's level (\"The City 3\")");
    r.op("OnLoading", &MissionThreeSelection_QVD1::OnLoading).describe("Shows the loading panel");
    r.op("OnBtnBack", &MissionThreeSelection_QVD1::OnBtnBack)
        .describe("Back to the world selection");
}

void MissionThreeSelection_QVD1::onStart() {
    // A level table without a third world leaves nothing to open here.
    const LevelTable& levels = LevelTable::of(world());
    // The count is held between 1 and one world's number of levels, so the first level is open
    // even when nothing has been earned yet. Without the world, levelOpen keeps the value the
    // field already had.
    if (levels.hasWorld(kWorld))
        levelOpen = menus::clampStoredCount(PrefsKeys::tank(kWorld), 1, levels.levelsPerWorld());
}

void MissionThreeSelection_QVD1::onFrame() {
    // Applied again on each frame, so a change to levelOpen while the screen is up reaches the
    // buttons.
    menus::openEntries(levelsContent, levelOpen, kLockChild);
    if (Input::of(world()).getKeyUp(Key::Escape)) {
        click();
        // The click is requested on any platform, but only Android leaves the screen here;
        // OnBtnBack loads the same scene everywhere.
        if (Input::platform() == Platform::Android) SceneManager::of(world()).loadScene(1);
    }
}

void MissionThreeSelection_QVD1::OnBtnLevel1() {
    playButton(1);
}
void MissionThreeSelection_QVD1::OnBtnLevel2() {
    playButton(2);
}
void MissionThreeSelection_QVD1::OnBtnLevel3() {
    playButton(3);
}
void MissionThreeSelection_QVD1::OnBtnLevel4() {
    playButton(4);
}
void MissionThreeSelection_QVD1::OnBtnLevel5() {
    playButton(5);
}
// The sixth button plays the level after world 3's fifth: the first of world 4.
void MissionThreeSelection_QVD1::OnBtnLevel6() {
    playButton(6);
}

void MissionThreeSelection_QVD1::playButton(int32_t button) {
    const LevelTable& levels = LevelTable::of(world());
    // Buttons count from 1, hence the - 1: if world 3 began at level 11, button 4 would give 11 +
    // 4 - 1 = 14.
    const int32_t level = levels.firstLevelOf(kWorld) + button - 1;
    if (!levels.hasWorld(kWorld) || !levels.hasLevel(level)) return;
    click();
    OnLoading();
    // Stored before the load is requested, so the new scene finds the chosen level in place.
    GlobalScripts::CurrLevelIndex = level;
    SceneManager::of(world()).loadScene("The City 3");
}

void MissionThreeSelection_QVD1::OnLoading() {
    if (SceneObject* panel = loading.get()) panel->setActive(true);
}

void MissionThreeSelection_QVD1::OnBtnBack() {
    click();
    SceneManager::of(world()).loadScene(1);
}

void MissionThreeSelection_QVD1::click() {
    if (AudioSource* source = component<AudioSource>()) source->playOneShot(buttonSound);
}
