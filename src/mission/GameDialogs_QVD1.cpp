/*
 * Switches the gameplay scene between play, pause and end dialogs by showing and hiding scene
 * objects, changing the time scale and setting two static flags owned by other classes:
 * startmission_QVD1::again, which the back key checks before pausing, and
 * TimeController_QVD1::isGamePaused. The back key leads through onFrame to Dia_Paused(true), and
 * Btn_Resume undoes that by way of Dia_Paused(false). hidePads notes which driving pads were on
 * before hiding them, so a resume restores just those. Leaving a level means loading a scene, with
 * CurrLevelIndex carrying the chosen level across.
 */
#include "mission/GameDialogs_QVD1.h"

#include <algorithm>

#include "mission/LevelUnlock.h"
#include "mission/TimeController_QVD1.h"
#include "mission/startmission_QVD1.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Text.h"
#include "player/RoboTransformControler_QVD1.h"
#include "state/GlobalScripts.h"
#include "state/LevelTable.h"
#include "state/PrefsKeys.h"

using namespace sb;

SB_REFLECT(GameDialogs_QVD1, sb::Behaviour) {
    r.field("timebg", &GameDialogs_QVD1::timebg).describe("The HUD's countdown panel");
    r.field("GameControls", &GameDialogs_QVD1::GameControls)
        .describe("The in-play controls (stick, fire, form buttons), hidden under a dialog");
    r.field("rcccanvas", &GameDialogs_QVD1::rcccanvas)
        .describe("The car's driving controls, hidden under a dialog");
    r.field("btn_Paused", &GameDialogs_QVD1::btn_Paused).describe("The on-screen pause button");
    r.field("paused", &GameDialogs_QVD1::paused).describe("The pause dialog");
    r.field("buttonSound", &GameDialogs_QVD1::buttonSound)
        .describe("Click played by the dialogs' buttons");
    r.field("diaCalled", &GameDialogs_QVD1::diaCalled)
        .describe("An end-of-mission dialog has been shown this level (the first one wins)");
    r.field("DirectionPanal", &GameDialogs_QVD1::DirectionPanal)
        .describe("The directions panel that PlayGame closes");
    r.field("DialogMission", &GameDialogs_QVD1::DialogMission)
        .describe("The mission dialog that PlayGame opens");
    r.required("success", &GameDialogs_QVD1::success).describe("The mission-complete dialog");
    r.required("failed", &GameDialogs_QVD1::failed).describe("The mission-failed dialog");
    r.required("timesup", &GameDialogs_QVD1::timesup).describe("The time-up dialog");
    r.field("gameover", &GameDialogs_QVD1::gameover).describe("The game-over dialog");
    r.field("DiagetHealth", &GameDialogs_QVD1::DiagetHealth)
        .describe("The \"get more health\" offer, closed by cross");
    r.field("GetMoreNitros", &GameDialogs_QVD1::GetMoreNitros)
        .describe("The \"get more nitro\" offer, closed by Nitrocross");
    r.field("zoomSprite", &GameDialogs_QVD1::zoomSprite)
        .describe("The zoom control of the HUD, hidden under a dialog");
    r.field("lvlComplete", &GameDialogs_QVD1::lvlComplete).describe("Sound of a won level");
    r.field("lvlfail", &GameDialogs_QVD1::lvlfail).describe("Sound of a lost level");
    r.field("finalTime", &GameDialogs_QVD1::finalTime)
        .describe("The success dialog's label \"Time recorded: n Sec\"");
    r.field("mtime", &GameDialogs_QVD1::mtime)
        .describe("Seconds of play in this level so far (scaled time)");
    r.field("timeGame", &GameDialogs_QVD1::timeGame)
        .describe("Whole seconds of play in this level, shown on the success dialog");
    r.op("ClearUI", &GameDialogs_QVD1::ClearUI)
        .describe("Hides the in-play controls (pause button, countdown, controls)");
    r.op("ShowUI", &GameDialogs_QVD1::ShowUI).describe("Shows the in-play controls again");
    r.op("Dia_Paused", &GameDialogs_QVD1::Dia_Paused)
        .describe(
            "Pauses: shows the pause dialog and stops the game (true also hides the driving pads)");
    r.op("Btn_Resume", &GameDialogs_QVD1::Btn_Resume)
        .describe("Closes the pause dialog and lets the game run again");
    r.op("Dia_Success", &GameDialogs_QVD1::Dia_Success)
        .describe(
            "Ends the level won: the success dialog, the unlock of the next level, the game "
            "stopped");
    r.op("Dia_Failed", &GameDialogs_QVD1::Dia_Failed)
        .describe("Ends the level lost: the failure dialog, the game stopped");
    r.op("Dia_TimesUp", &GameDialogs_QVD1::Dia_TimesUp)
        .describe("Ends the level on time: the time-up dialog, the game stopped");
    r.op("Dia_GameOver", &GameDialogs_QVD1::Dia_GameOver)
        .describe("Shows the game-over dialog and stops the game");
    r.op("Btn_Main", &GameDialogs_QVD1::Btn_Main).describe("Loads the main menu");
    r.op("Btn_Restart", &GameDialogs_QVD1::Btn_Restart)
        .describe("Plays the level again (reloads the gameplay scene at normal speed)");
    r.op("Btn_Next", &GameDialogs_QVD1::Btn_Next)
        .describe("Goes on to the next level (reloads the gameplay scene with it)");
    r.op("PlayGame", &GameDialogs_QVD1::PlayGame)
        .describe("Closes the directions panel and opens the mission dialog");
    r.op("GameResume", &GameDialogs_QVD1::GameResume)
        .describe("Closes the health and nitro offers and shows the in-play controls again");
    r.op("cross", &GameDialogs_QVD1::cross).describe("Declines the health offer: the level fails");
    r.op("Nitrocross", &GameDialogs_QVD1::Nitrocross)
        .describe("Declines the nitro offer and resumes");
    r.op("spinWheel", &GameDialogs_QVD1::spinWheel)
        .describe("Loads the main menu by build index (the spin-wheel button)");
}

namespace {
// Empty references are skipped, so the dialogs below need no checks of their own.
void setActive(const Ref<SceneObject>& o, bool active) {
    if (SceneObject* p = o.get()) p->setActive(active);
}
}  // namespace

void GameDialogs_QVD1::ClearUI() {
    setActive(GameControls, false);
    setActive(btn_Paused, false);
    setActive(timebg, false);
    setActive(rcccanvas, false);
}

// Not the full reverse of ClearUI: rcccanvas stays hidden, because whether the car controls belong
// on screen depends on what was shown before. Btn_Resume brings them back from its pad list.
void GameDialogs_QVD1::ShowUI() {
    setActive(btn_Paused, true);
    setActive(timebg, true);
    setActive(GameControls, true);
}

// Serves both directions: true opens the pause, false is the closing half used by Btn_Resume.
// Either value stops time, sets the held flag and hides the countdown and pause button, so a
// caller passing false must undo these afterwards.
void GameDialogs_QVD1::Dia_Paused(bool a) {
    // Must come first: the rcccanvas line below switches the car controls on, and a list taken
    // after it would count them as shown even for a player who was not driving.
    if (a) hidePads();
    playOnce(buttonSound);
    setAgain(true);
    setActive(timebg, false);
    world().setTimeScale(0);
    setActive(btn_Paused, false);
    setActive(paused, a);
    setActive(rcccanvas, a);
    // ClearUI hides the car controls again: after this they are hidden either way.
    if (a) ClearUI();
}

void GameDialogs_QVD1::Btn_Resume() {
    // The pads the pause hid, or (resumed with no pause before it) those shown now, which the
    // hiding of the pause dialog below takes away.
    const std::vector<Ref<SceneObject>> pads = padsHeld_ ? heldPads_ : shownPads();
    // Dropping the flag lets the next pause record afresh; the local copy keeps the pads while the
    // member list is emptied.
    padsHeld_ = false;
    heldPads_.clear();
    restartMusic();
    playOnce(buttonSound);
    // Closes the dialog but also sets time to 0 and the held flag to true, so the lines that
    // restore play have to follow this call.
    Dia_Paused(false);
    setActive(btn_Paused, true);
    TimeController_QVD1::isGamePaused = false;
    world().setTimeScale(1);
    setAgain(false);
    ShowUI();
    // Comes last because Dia_Paused(false) has just hidden the car controls and ShowUI does not
    // show them.
    for (const Ref<SceneObject>& pad : pads)
        setActive(pad, true);
}

void GameDialogs_QVD1::Dia_Success() {
    log("Tank2" + std::to_string(Prefs::GetInt(PrefsKeys::tank(2))));
    log("CurrLevelIndex" + std::to_string(currentLevel()));
    // A level ends once: if a win or a failure has been shown already, the call goes no further
    // than its log lines, and the unlock below is not run a second time.
    if (diaCalled) return;
    setAgain(true);
    diaCalled = true;
    log("misionsucess");
    ClearUI();
    hidePads();
    TimeController_QVD1::isGamePaused = true;
    playOnce(lvlComplete);
    setActive(success, true);
    // Works on the current level index, so it has to run before Btn_Next moves that index on.
    LevelUnlock();
    setActive(timebg, false);
    setActive(btn_Paused, false);
    setActive(GameControls, false);
    log(std::to_string(Prefs::GetInt(PrefsKeys::Cash)));
    world().setTimeScale(0);
}

void GameDialogs_QVD1::Dia_Failed() {
    log("misionfail");
    // Shares its guard with Dia_Success, so a failure reported after a win leaves the success
    // dialog alone.
    if (diaCalled) return;
    diaCalled = true;
    TimeController_QVD1::isGamePaused = true;
    playOnce(lvlfail);
    setActive(timebg, false);
    setActive(GameControls, false);
    setActive(failed, true);
    setAgain(true);
    setActive(btn_Paused, false);
    setActive(timebg, false);
    world().setTimeScale(0);
}

void GameDialogs_QVD1::Dia_TimesUp() {
    // Sequences still running on this component end first, so none of them carries on behind the
    // dialog.
    stopAllSequences();
    setAgain(true);
    playOnce(lvlfail);
    TimeController_QVD1::isGamePaused = true;
    world().setTimeScale(0);
    setActive(timesup, true);
    setActive(GameControls, false);
    setActive(timebg, false);
    setActive(btn_Paused, false);
    ClearUI();
    hidePads();
}

void GameDialogs_QVD1::Dia_GameOver() {
    // With the held flag set, the back key opens no pause dialog over this one.
    setAgain(true);
    TimeController_QVD1::isGamePaused = true;
    setActive(btn_Paused, false);
    setActive(gameover, true);
    ClearUI();
    hidePads();
}

void GameDialogs_QVD1::Btn_Main() {
    playOnce(buttonSound);
    loadSceneByName("MainMenu");
}

void GameDialogs_QVD1::Btn_Restart() {
    playOnce(buttonSound);
    // The dialogs that offer a restart may have left time at 0. The level index is untouched, so
    // the same level is played again.
    world().setTimeScale(1);
    reloadCurrentScene();
}

void GameDialogs_QVD1::Btn_Next() {
    playOnce(buttonSound);
    // Written before the reload so that the fresh scene finds the new level. Time runs again once
    // that scene's onStart sets the scale to 1.
    setCurrentLevel(LevelTable::of(world()).nextLevel(currentLevel()));
    reloadCurrentScene();
}

void GameDialogs_QVD1::PlayGame() {
    setActive(DirectionPanal, false);
    setActive(DialogMission, true);
}

// Changes what is visible and plays the click; the time scale, the held flag and isGamePaused keep
// their values.
void GameDialogs_QVD1::GameResume() {
    playOnce(buttonSound);
    setActive(GetMoreNitros, false);
    setActive(btn_Paused, true);
    setActive(DiagetHealth, false);
    setActive(timebg, true);
    ShowUI();
    setActive(GameControls, true);
    setActive(zoomSprite, true);
}

// The offer is closed before the failure dialog opens, so the two never stand together. If the
// level has already ended, closing the offer is all that shows.
void GameDialogs_QVD1::cross() {
    playOnce(buttonSound);
    setActive(DiagetHealth, false);
    Dia_Failed();
}

void GameDialogs_QVD1::Nitrocross() {
    playOnce(buttonSound);
    setActive(GetMoreNitros, false);
    GameResume();
}

void GameDialogs_QVD1::spinWheel() {
    // Chosen by position in the build order, unlike Btn_Main, so reordering the scenes changes
    // where this button leads.
    loadSceneByIndex(1);
}

void GameDialogs_QVD1::LevelUnlock() {
    unlockWonLevel(LevelTable::of(world()), currentLevel());
}

void GameDialogs_QVD1::onStart() {
    // The scene may have been loaded from a dialog that held time at 0, and the scale belongs to
    // the world, not to this component.
    world().setTimeScale(1);
    diaCalled = false;
}

void GameDialogs_QVD1::onFrame() {
    // Frames spent under a held game are left out of the recorded time.
    if (world().timeScale() != 0) {
        mtime += world().time().deltaTime;
        // The cast cuts off the fraction: 59.9 s of play is shown as 59. The exact sum stays in
        // mtime, so no fractions are lost from frame to frame.
        timeGame = static_cast<int>(mtime);
        // Written on each running frame, so the label is already up to date when the success
        // dialog appears.
        showPlayTime();
    }
    if (backKeyPressed()) {
        // The click sounds even when a dialog already holds the game.
        playOnce(buttonSound);
        if (!again()) {
            // Set here because Dia_Paused leaves this flag alone.
            TimeController_QVD1::isGamePaused = true;
            setActive(btn_Paused, false);
            Dia_Paused(true);
            world().setTimeScale(0);
            setAgain(true);
            setActive(GameControls, false);
        }
    }
}

// --- Driving pads ---

std::vector<SceneObject*> GameDialogs_QVD1::drivingPads() const {
    // Collected anew on each call from the car controls and the current player's pads, so it
    // follows whatever player exists at that moment.
    std::vector<SceneObject*> pads;
    auto add = [&pads](SceneObject* o) {
        // Drops empty references and repeats: if rcccanvas is also listed in playercanvas, it is
        // still handled once.
        if (o && std::find(pads.begin(), pads.end(), o) == pads.end()) pads.push_back(o);
    };
    add(rcccanvas.get());
    // With no player in the scene, the car controls are the only pad.
    if (RoboTransformControler_QVD1* player = RoboTransformControler_QVD1::instance.get()) {
        for (const Ref<SceneObject>& pad : player->playercanvas)
            add(pad.get());
    }
    return pads;
}

std::vector<Ref<SceneObject>> GameDialogs_QVD1::shownPads() const {
    std::vector<Ref<SceneObject>> shown;
    for (SceneObject* pad : drivingPads()) {
        // Reads the pad's own switch, the same one that setActive changes, so the list matches
        // what a resume has to switch back on.
        if (pad->activeSelf()) shown.emplace_back(pad);
    }
    return shown;
}

void GameDialogs_QVD1::hidePads() {
    // A second pause call while paused must not forget what the first one hid.
    if (!padsHeld_) {
        // Recorded before the loop below hides them. With the car pad on and the motorbike pad
        // off, this keeps the car pad alone; a list taken on a second call would be empty, and the
        // resume would bring nothing back.
        heldPads_ = shownPads();
        padsHeld_ = true;
    }
    // Hiding is repeated on every call, so a pad switched on since the first one goes too, though
    // it is not added to the remembered list.
    for (SceneObject* pad : drivingPads())
        pad->setActive(false);
}

// --- Platform hand-offs ---

void GameDialogs_QVD1::playOnce(const Asset<AudioClip>& clip) {
    // Without an AudioSource on this object the dialogs work silently.
    if (AudioSource* source = component<AudioSource>()) source->playOneShot(clip);
}
void GameDialogs_QVD1::restartMusic() {
    // The music sits on the tagged camera and is looked up at each resume; without the camera or
    // its source, the resume goes on without it.
    SceneObject* cam = world().findWithTag("MainCamera");
    AudioSource* music = cam ? cam->component<AudioSource>() : nullptr;
    if (!music) return;
    music->stop();
    music->play();
}
void GameDialogs_QVD1::setAgain(bool value) {
    // One static flag, shared with the briefing code, says that something holds the game.
    startmission_QVD1::again = value;
}
bool GameDialogs_QVD1::again() {
    return startmission_QVD1::again;
}
int GameDialogs_QVD1::currentLevel() {
    return GlobalScripts::CurrLevelIndex;
}
void GameDialogs_QVD1::setCurrentLevel(int index) {
    GlobalScripts::CurrLevelIndex = index;
}
void GameDialogs_QVD1::loadSceneByName(const std::string& name) {
    SceneManager::of(world()).loadScene(name);
}
void GameDialogs_QVD1::loadSceneByIndex(int buildIndex) {
    SceneManager::of(world()).loadScene(buildIndex);
}
void GameDialogs_QVD1::reloadCurrentScene() {
    SceneManager& scenes = SceneManager::of(world());
    // Asks for whichever scene is active, so restart and next work in any gameplay scene without
    // naming it.
    scenes.loadScene(scenes.activeBuildIndex());
}
bool GameDialogs_QVD1::backKeyPressed() const {
    return Input::of(world()).getKeyDown(Key::Escape);
}
void GameDialogs_QVD1::showPlayTime() {
    if (Text* label = finalTime.get())
        label->text = "Time recorded: " + std::to_string(timeGame) + " Sec";
}
