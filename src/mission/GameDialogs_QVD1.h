#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "player/PlayerDialogs.h"

namespace sb {
class Text;
class AudioClip;
class AudioSource;
}  // namespace sb

// The gameplay scene's dialog controller on the main camera: hides and shows the in-play
// controls (HUD), runs pause and resume, shows the end-of-mission dialogs and, on success,
// opens the next level or world in the saved progress.
class GameDialogs_QVD1 : public sb::Behaviour, public PlayerDialogs {
  public:
    // HUD and pause
    sb::Ref<sb::SceneObject> timebg;
    sb::Ref<sb::SceneObject> GameControls;
    sb::Ref<sb::SceneObject> rcccanvas;
    sb::Ref<sb::SceneObject> btn_Paused;
    sb::Ref<sb::SceneObject> paused;
    sb::Asset<sb::AudioClip> buttonSound;
    bool diaCalled = false;

    // End-of-mission dialogs
    sb::Ref<sb::SceneObject> DirectionPanal;
    sb::Ref<sb::SceneObject> DialogMission;
    sb::Ref<sb::SceneObject> success;
    sb::Ref<sb::SceneObject> failed;
    sb::Ref<sb::SceneObject> timesup;
    sb::Ref<sb::SceneObject> gameover;
    sb::Ref<sb::SceneObject> DiagetHealth;
    sb::Ref<sb::SceneObject> GetMoreNitros;
    sb::Ref<sb::SceneObject> zoomSprite;
    sb::Asset<sb::AudioClip> lvlComplete;
    sb::Asset<sb::AudioClip> lvlfail;
    sb::Ref<sb::Text> finalTime;
    float mtime = 0;
    int timeGame = 0;

    // HUD
    void ClearUI() override;
    void ShowUI() override;
    // Pause
    void Dia_Paused(bool a);
    void Btn_Resume();
    // End of mission
    void Dia_Success() override;
    void Dia_Failed();
    void Dia_TimesUp();
    void Dia_GameOver();
    // Dialog buttons
    void Btn_Main();
    void Btn_Restart();
    void Btn_Next();
    void PlayGame();
    void GameResume();
    void cross();
    void Nitrocross();
    void spinWheel();

    // The level unlock bookkeeping that a won level runs on the saved progress.
    void LevelUnlock();

    void onStart() override;
    void onFrame() override;

  private:
    // Platform hand-offs: one place each for sound, the held-game flag, the level index,
    // scene loads, the back key and the play-time label.
    void playOnce(const sb::Asset<sb::AudioClip>& clip);
    void restartMusic();  // the main camera's looping clip, from its beginning
    static void setAgain(bool value);
    static bool again();
    static int currentLevel();
    static void setCurrentLevel(int index);
    void loadSceneByName(const std::string& name);
    void loadSceneByIndex(int buildIndex);
    void reloadCurrentScene();
    bool backKeyPressed() const;
    void showPlayTime();

    // The driving pads (the car's and the motorbike's): a pause, success, time-up or game-over
    // dialog hides both, and the resume brings back the ones that were on screen, so a touch
    // player can drive again after a pause. The failure dialog leaves them as they are.
    std::vector<sb::SceneObject*> drivingPads() const;
    std::vector<sb::Ref<sb::SceneObject>> shownPads() const;
    void hidePads();
    std::vector<sb::Ref<sb::SceneObject>> heldPads_;  // shown when the pause came
    bool padsHeld_ = false;
};
