#include "mission/startmission_QVD1.h"

#include <fmt/format.h>

#include "cameras/SmoothFollow_QVD1.h"
#include "mission/GameDialogs_QVD1.h"
#include "mission/TimeController_QVD1.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Text.h"
#include "state/GlobalScripts.h"
#include "state/LevelTable.h"
#include "state/PrefsKeys.h"

using namespace sb;

SB_REFLECT(startmission_QVD1, sb::Behaviour) {
    r.required("missionDialoge", &startmission_QVD1::missionDialoge)
        .describe("The briefing dialog");
    r.field("maincam", &startmission_QVD1::maincam)
        .describe("The follow camera's target for each robot, by the chosen robot's index");
    r.field("statementtxt", &startmission_QVD1::statementtxt)
        .describe("The briefing dialog's label of the level's line");
    r.field("btnsound", &startmission_QVD1::btnsound).describe("Click of the start button");
    r.staticField("again", &startmission_QVD1::again)
        .describe(
            "A dialog holds the game: while set the back key does not pause; only resuming from "
            "the pause dialog clears it (lives for the whole run)");
    r.op("StartMission", &startmission_QVD1::StartMission)
        .describe(
            "Starts play: time at normal speed, timer on, follow camera on the robot, HUD shown "
            "(the briefing's start button)");
    r.op("missionstart", &startmission_QVD1::startMissionstart)
        .describe(
            "Runs the opening again: holds the game and shows the briefing with the level's line");
}

void startmission_QVD1::onEnable() {
    held_ = true;
    world().setTimeScale(0);
    log(fmt::format("time{}", world().timeScale()));
}

void startmission_QVD1::onStart() {
    // The scene's other first runs come in the same frame, the dialog controller's among them,
    // and it sets time going: the game is held again once they are all done, so not one frame
    // of the level plays behind the briefing.
    holdAfterFirstRun_ = true;
    startMissionstart();
}

void startmission_QVD1::onAfterFrame() {
    if (!holdAfterFirstRun_) return;
    holdAfterFirstRun_ = false;
    if (held_) hold();
}

void startmission_QVD1::hold() {
    held_ = true;
    world().setTimeScale(0);
}

void startmission_QVD1::startMissionstart() {
    startSequence(missionstart());
}

Sequence startmission_QVD1::missionstart() {
    // A level without a line (or an index that is no level) leaves the label as it is.
    const LevelRow* level = LevelTable::of(world()).row(GlobalScripts::CurrLevelIndex);
    if (level && !level->briefing.empty()) {
        if (Text* label = statementtxt.get()) label->text = level->briefing;
    }
    // A zero wait goes on at the next frame even while the game is held.
    co_await seconds(0);
    if (SceneObject* dialog = missionDialoge.get()) dialog->setActive(true);
    // Nothing plays behind the briefing: whatever set time going since the enable, the level
    // waits for the start button.
    hold();
}

void startmission_QVD1::StartMission() {
    held_ = false;
    holdAfterFirstRun_ = false;
    if (AudioSource* source = component<AudioSource>(); source && btnsound)
        source->playOneShot(btnsound);
    if (SceneObject* dialog = missionDialoge.get()) dialog->setActive(false);

    SceneObject* cam = world().findWithTag("MainCamera");
    auto* timer = cam ? cam->component<TimeController_QVD1>() : nullptr;
    auto* follow = cam ? cam->component<SmoothFollow_QVD1>() : nullptr;
    if (timer) timer->setEnabled(true);
    if (follow) {
        follow->setEnabled(true);
        follow->player_cams();
        const int robot = Prefs::GetInt(PrefsKeys::MyPlayers);
        if (robot >= 0 && robot < static_cast<int>(maincam.size())) {
            follow->CameraSwitch(maincam[static_cast<size_t>(robot)].get(), kCameraDistance,
                                 kCameraHeight);
        } else {
            // A robot index from outside the selection's range has no camera target: the
            // camera keeps the player camera that player_cams chose.
            log(fmt::format("no camera target for robot {}", robot));
        }
    }
    if (auto* dialogs = cam ? cam->component<GameDialogs_QVD1>() : nullptr) dialogs->ShowUI();
    world().setTimeScale(1);
}
