/*
 * Runs one world's level screen, where choosing a level shows the loading panel first and loads
 * the scene after a delay. onStart reads the stored open-level count, and onFrame opens the
 * buttons from it. SelectLevel stores the level and schedules OnLoading, which does the actual
 * load; the pending call itself marks that a choice has been made.
 */
#include "menus/MissionTwoSelection_QVD1.h"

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

SB_REFLECT(MissionTwoSelection_QVD1, sb::Behaviour) {
    r.required("loading", &MissionTwoSelection_QVD1::loading).describe("The loading panel");
    r.field("buttonSound", &MissionTwoSelection_QVD1::buttonSound)
        .describe("Click of the level buttons");
    r.field("levelOpen", &MissionTwoSelection_QVD1::levelOpen)
        .describe("Levels open in world 2, read from \"Tank2\" (clamped)");
    r.field("levelsContent", &MissionTwoSelection_QVD1::levelsContent)
        .describe("The level buttons, each with its lock picture as child 0");
    r.field("once", &MissionTwoSelection_QVD1::once)
        .describe("A level has been chosen (the load is under way)");
    r.op("SelectLevel", &MissionTwoSelection_QVD1::SelectLevel)
        .describe("Stores level N as the level to play and loads \"The City 1\" 10 s later");
    r.op("OnLoading", &MissionTwoSelection_QVD1::OnLoading).describe("Shows the loading panel");
    r.op("OnBtnBack", &MissionTwoSelection_QVD1::OnBtnBack).describe("Back to the world selection");
}

void MissionTwoSelection_QVD1::onStart() {
    // A level table without a second world leaves nothing to open here.
    const LevelTable& levels = LevelTable::of(world());
    if (levels.hasWorld(kWorld))
        levelOpen = menus::clampStoredCount(PrefsKeys::tank(kWorld), 1, levels.levelsPerWorld());
}

void MissionTwoSelection_QVD1::onFrame() {
    // The buttons are opened once and then left alone: as soon as levelOpen is above 0, once is
    // set and later changes to levelOpen no longer reach them. While levelOpen is 0 the attempt
    // repeats each frame.
    if (!once) {
        menus::openEntries(levelsContent, levelOpen, kLockChild);
        if (levelOpen > 0) once = true;
    }
    if (Input::of(world()).getKeyUp(Key::Escape)) {
        click();
        if (Input::platform() == Platform::Android) SceneManager::of(world()).loadScene(1);
    }
}

void MissionTwoSelection_QVD1::SelectLevel(int index) {
    // One load at a time: a second press while the panel shows would load the level twice.
    if (isDelayCallPending(&MissionTwoSelection_QVD1::OnLoading)) return;
    click();
    if (SceneObject* panel = loading.get()) panel->setActive(true);
    GlobalScripts::CurrLevelIndex = index;
    // The delay runs in scaled time, so a time scale of 0 would hold the load back for as long as
    // it lasts.
    delayCall(&MissionTwoSelection_QVD1::OnLoading, kLoadingSeconds);
}

void MissionTwoSelection_QVD1::OnLoading() {
    SceneManager::of(world()).loadScene("The City 1");
}

void MissionTwoSelection_QVD1::OnBtnBack() {
    click();
    SceneManager::of(world()).loadScene("Mode");
}

void MissionTwoSelection_QVD1::click() {
    if (AudioSource* source = component<AudioSource>()) source->playOneShot(buttonSound);
}
