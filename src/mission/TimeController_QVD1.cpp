/*
 * Runs the level's countdown and holds the game when the player pauses. The first run loads the
 * limit and resets the two flags; after that each frame subtracts the frame time, asks for the
 * time-up dialog once and writes the clock. Both flags are static, so they outlive the component
 * and can be read without a reference to it. A pause works through isGamePaused, which stops the
 * subtraction, and through a time scale of zero.
 */
#include "mission/TimeController_QVD1.h"

#include <cmath>
#include <cstdlib>

#include "mission/GameDialogs_QVD1.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"
#include "state/GlobalScripts.h"
#include "state/LevelTable.h"

using namespace sb;

SB_REFLECT(TimeController_QVD1, sb::Behaviour) {
    r.field("timeTM", &TimeController_QVD1::timeTM)
        .describe("The HUD label of the remaining time, as a clock");
    r.field("timeToCompleteLevel", &TimeController_QVD1::timeToCompleteLevel)
        .describe(
            "Seconds left on the level's countdown (loaded from the level's time limit at the "
            "first run)");
    r.staticField("isTimeOver", &TimeController_QVD1::isTimeOver)
        .describe("The countdown has run out this level");
    r.staticField("isGamePaused", &TimeController_QVD1::isGamePaused)
        .describe("The game is held by the pause or an end dialog");
    r.field("buttonPaused", &TimeController_QVD1::buttonPaused)
        .describe("The on-screen pause button");
    r.field("GameControls", &TimeController_QVD1::GameControls)
        .describe("The in-play controls, hidden when the time is up");
    r.field("zoomSprite", &TimeController_QVD1::zoomSprite)
        .describe("The zoom control of the HUD, hidden when the time is up");
    r.op("Pasue", &TimeController_QVD1::Pasue)
        .describe("Pauses the game (the on-screen pause button)");
}

std::string TimeController_QVD1::clockText(float seconds) {
    // Minutes from the magnitude; seconds truncated toward zero, remainder keeps the sign.
    const int m = static_cast<int>(std::fabs(seconds / 60.0f));
    // For 125.7 seconds m is 2 and s is 125 % 60 = 5, which gives "02:05". For -0.01 both are 0,
    // which gives "00:00".
    const int s = static_cast<int>(seconds) % 60;
    // The fixed leading zero suits minutes 0 to 9, that is, times below 600 seconds.
    std::string text = "0" + std::to_string(m) + ":";
    text += s < 10 ? "0" + std::to_string(s) : std::to_string(s);
    return text;
}

void TimeController_QVD1::onStart() {
    loopMusic();
    // The level selection only sets indices of existing levels; anything else plays with the
    // first level's limit, as a run that never passed the selection does.
    const LevelTable& levels = LevelTable::of(world());
    const LevelRow* row = levels.row(currentLevel());
    // The table must have a row at index 0, because the fallback reads the limit straight from it.
    timeToCompleteLevel = static_cast<float>((row ? row : levels.row(0))->timeLimit);
    // Static values carry over from the level before. A leftover isTimeOver would suppress the
    // time-up dialog, and a leftover isGamePaused would stop the countdown.
    isTimeOver = false;
    isGamePaused = false;
}

void TimeController_QVD1::onFrame() {
    // The clock shows the time left at the start of the frame; once below zero it is no
    // longer counted down, so it stays just below zero and reads 00:00.
    const float shown = timeToCompleteLevel;
    // Zero still counts down, because the test below needs a value under zero. With 0.01 left and
    // a frame of 0.016 the time becomes -0.006, and the dialog is asked for in that same frame.
    if (shown >= 0 && !isGamePaused) timeToCompleteLevel -= world().time().deltaTime;
    if (timeToCompleteLevel < 0 && !isTimeOver) {
        if (SceneObject* cam = world().findWithTag("MainCamera")) {
            if (auto* dialogs = cam->component<GameDialogs_QVD1>()) dialogs->Dia_TimesUp();
        }
        // Set even when no camera or dialogs component was found, so the request is made at most
        // once per level.
        isTimeOver = true;
    }
    showClock(clockText(shown));
}

void TimeController_QVD1::Pasue() {
    // The pause dialog is asked of the component on this same object, while ClearUI further down
    // goes to the object found by the name "Main Camera".
    if (auto* dialogs = component<GameDialogs_QVD1>()) dialogs->Dia_Paused(true);
    isGamePaused = true;
    if (SceneObject* b = buttonPaused.get()) b->setActive(false);
    if (SceneObject* c = GameControls.get()) c->setActive(false);
    if (SceneObject* cam = world().find("Main Camera")) {
        if (auto* dialogs = cam->component<GameDialogs_QVD1>()) dialogs->ClearUI();
    }
    if (SceneObject* zoom = zoomSprite.get()) zoom->setActive(false);
    world().setTimeScale(0);
}

void TimeController_QVD1::loopMusic() {
    // Only sets the loop flag; it does not start playback.
    if (AudioSource* music = component<AudioSource>()) music->loop = true;
}
int TimeController_QVD1::currentLevel() const {
    return GlobalScripts::CurrLevelIndex;
}
void TimeController_QVD1::showClock(const std::string& text) {
    if (Text* label = timeTM.get()) label->text = text;
}
