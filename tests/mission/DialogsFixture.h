#pragma once

// A gameplay scene's main camera built in code: the dialog controller with every panel it
// shows and hides, the mission timer beside it, and helpers to read what is shown.
#include <string>

#include "mission/GameDialogs_QVD1.h"
#include "mission/TimeController_QVD1.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

struct DialogsFixture {
    sb::test::TestWorld tw;
    sb::SceneObject& camObj = tw.object("Main Camera");
    GameDialogs_QVD1* dialogs = nullptr;
    TimeController_QVD1* timer = nullptr;

    sb::SceneObject& timebg = panel("timebg");
    sb::SceneObject& controls = panel("GameControls");
    sb::SceneObject& rcccanvas = panel("rcccanvas");
    sb::SceneObject& pauseButton = panel("btn_Paused");
    sb::SceneObject& pausedDialog = panel("paused", false);
    sb::SceneObject& direction = panel("DirectionPanal");
    sb::SceneObject& missionDialog = panel("DialogMission", false);
    sb::SceneObject& success = panel("success", false);
    sb::SceneObject& failed = panel("failed", false);
    sb::SceneObject& timesup = panel("timesup", false);
    sb::SceneObject& gameover = panel("gameover", false);
    sb::SceneObject& health = panel("DiagetHealth", false);
    sb::SceneObject& nitros = panel("GetMoreNitros", false);
    sb::SceneObject& zoom = panel("zoomSprite");
    sb::Text& clockLabel = panel("clock").add<sb::Text>();
    sb::Text& playTimeLabel = panel("finalTime").add<sb::Text>();

    explicit DialogsFixture(bool withTimer = true) {
        camObj.setTag("MainCamera");
        dialogs = &camObj.add<GameDialogs_QVD1>();
        dialogs->timebg = &timebg;
        dialogs->GameControls = &controls;
        dialogs->rcccanvas = &rcccanvas;
        dialogs->btn_Paused = &pauseButton;
        dialogs->paused = &pausedDialog;
        dialogs->DirectionPanal = &direction;
        dialogs->DialogMission = &missionDialog;
        dialogs->success = &success;
        dialogs->failed = &failed;
        dialogs->timesup = &timesup;
        dialogs->gameover = &gameover;
        dialogs->DiagetHealth = &health;
        dialogs->GetMoreNitros = &nitros;
        dialogs->zoomSprite = &zoom;
        dialogs->finalTime = &playTimeLabel;
        if (withTimer) {
            timer = &camObj.add<TimeController_QVD1>();
            timer->buttonPaused = &pauseButton;
            timer->GameControls = &controls;
            timer->zoomSprite = &zoom;
            timer->timeTM = &clockLabel;
            timer->setEnabled(false);  // the mission start enables it
        }
    }

    sb::SceneObject& panel(const char* name, bool active = true) {
        sb::SceneObject& o = tw.object(name);
        o.setActive(active);
        return o;
    }

    // "1111" style summary: HUD pieces shown, in the order btn_Paused, timebg, GameControls,
    // rcccanvas.
    std::string hud() const {
        std::string s;
        for (const sb::SceneObject* o : {&pauseButton, &timebg, &controls, &rcccanvas})
            s += o->activeSelf() ? '1' : '0';
        return s;
    }
    float timeScale() { return tw->timeScale(); }
    const std::string& clock() const { return clockLabel.text; }
};
