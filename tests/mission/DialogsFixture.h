#pragma once

// A gameplay scene's main camera built in code: the dialog controller with every panel it
// shows and hides, the mission timer beside it, and helpers to read what is shown.
#include <string>
#include <vector>

#include "mission/GameDialogs_QVD1.h"
#include "mission/TimeController_QVD1.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"
#include "player/RoboTransformControler_QVD1.h"
#include "support/TestWorld.h"

struct DialogsFixture {
    sb::test::TestWorld tw;
    sb::SceneObject& camObj = tw.object("Main Camera");
    GameDialogs_QVD1* dialogs = nullptr;
    TimeController_QVD1* timer = nullptr;

    sb::SceneObject& timebg = panel("timebg");
    sb::SceneObject& controls = panel("GameControls");
    sb::SceneObject& rcccanvas = panel("rcccanvas");
    sb::SceneObject& bikePads = panel("bikePads", false);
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

    sb::AudioSource& audio = camObj.add<sb::AudioSource>();

    explicit DialogsFixture(bool withTimer = true) {
        camObj.setTag("MainCamera");
        audio.clip = clip("music.wav", 10);
        dialogs = &camObj.add<GameDialogs_QVD1>();
        dialogs->buttonSound = clip("click.wav");
        dialogs->lvlComplete = clip("complete.wav");
        dialogs->lvlfail = clip("fail.wav");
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

    // The player controller that owns the driving pads: the car's (which are also the dialog
    // controller's rcccanvas) and the motorbike's. Switched off: its level start would hide
    // the car pads a second in.
    RoboTransformControler_QVD1& withPlayer() {
        auto& player = tw.object("controls").add<RoboTransformControler_QVD1>();
        player.setEnabled(false);
        player.playercanvas = {&rcccanvas, &bikePads};
        return player;
    }

    // A silent clip of `seconds`, standing in for a sound file.
    static sb::Asset<sb::AudioClip> clip(const char* path, float seconds = 1) {
        std::string error;
        auto c = sb::AudioClip::fromSamples(
            8000, 1, std::vector<float>(static_cast<size_t>(8000 * seconds), 0.0f), error);
        return {path, std::move(c)};
    }
    // One-shot sounds (clicks, end sounds) started on the main camera's source and not over.
    int oneShots() {
        const sb::AudioMixer* mixer = tw.world().system<sb::AudioMixer>();
        if (!mixer) return 0;
        int n = 0;
        for (const auto& v : mixer->voices())
            n += v.owner == audio.sourceId() && v.oneShot;
        return n;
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
