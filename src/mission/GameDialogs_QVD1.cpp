#include "mission/GameDialogs_QVD1.h"

#include "mission/TimeController_QVD1.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

using namespace sb;

SB_REFLECT(GameDialogs_QVD1, sb::Behaviour) {
    r.field("timebg", &GameDialogs_QVD1::timebg);
    r.field("GameControls", &GameDialogs_QVD1::GameControls);
    r.field("rcccanvas", &GameDialogs_QVD1::rcccanvas);
    r.field("btn_Paused", &GameDialogs_QVD1::btn_Paused);
    r.field("paused", &GameDialogs_QVD1::paused);
    r.field("diaCalled", &GameDialogs_QVD1::diaCalled);
    r.field("DirectionPanal", &GameDialogs_QVD1::DirectionPanal);
    r.field("DialogMission", &GameDialogs_QVD1::DialogMission);
    r.field("success", &GameDialogs_QVD1::success);
    r.field("failed", &GameDialogs_QVD1::failed);
    r.field("timesup", &GameDialogs_QVD1::timesup);
    r.field("gameover", &GameDialogs_QVD1::gameover);
    r.field("DiagetHealth", &GameDialogs_QVD1::DiagetHealth);
    r.field("GetMoreNitros", &GameDialogs_QVD1::GetMoreNitros);
    r.field("zoomSprite", &GameDialogs_QVD1::zoomSprite);
    r.field("mtime", &GameDialogs_QVD1::mtime);
    r.field("timeGame", &GameDialogs_QVD1::timeGame);
    r.op("ClearUI", &GameDialogs_QVD1::ClearUI);
    r.op("ShowUI", &GameDialogs_QVD1::ShowUI);
    r.op("Dia_Paused", &GameDialogs_QVD1::Dia_Paused);
    r.op("Btn_Resume", &GameDialogs_QVD1::Btn_Resume);
    r.op("Dia_Success", &GameDialogs_QVD1::Dia_Success);
    r.op("Dia_Failed", &GameDialogs_QVD1::Dia_Failed);
    r.op("Dia_TimesUp", &GameDialogs_QVD1::Dia_TimesUp);
    r.op("Dia_GameOver", &GameDialogs_QVD1::Dia_GameOver);
    r.op("Btn_Main", &GameDialogs_QVD1::Btn_Main);
    r.op("Btn_Restart", &GameDialogs_QVD1::Btn_Restart);
    r.op("Btn_Next", &GameDialogs_QVD1::Btn_Next);
    r.op("PlayGame", &GameDialogs_QVD1::PlayGame);
    r.op("GameResume", &GameDialogs_QVD1::GameResume);
    r.op("cross", &GameDialogs_QVD1::cross);
    r.op("Nitrocross", &GameDialogs_QVD1::Nitrocross);
    r.op("spinWheel", &GameDialogs_QVD1::spinWheel);
}

namespace {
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

void GameDialogs_QVD1::ShowUI() {
    setActive(btn_Paused, true);
    setActive(timebg, true);
    setActive(GameControls, true);
}

void GameDialogs_QVD1::Dia_Paused(bool) {}
void GameDialogs_QVD1::Btn_Resume() {}
void GameDialogs_QVD1::Dia_Success() {}
void GameDialogs_QVD1::Dia_Failed() {}
void GameDialogs_QVD1::Dia_TimesUp() {}
void GameDialogs_QVD1::Dia_GameOver() {}
void GameDialogs_QVD1::Btn_Main() {}
void GameDialogs_QVD1::Btn_Restart() {}
void GameDialogs_QVD1::Btn_Next() {}
void GameDialogs_QVD1::PlayGame() {}
void GameDialogs_QVD1::GameResume() {}
void GameDialogs_QVD1::cross() {}
void GameDialogs_QVD1::Nitrocross() {}
void GameDialogs_QVD1::spinWheel() {}
void GameDialogs_QVD1::LevelUnlock() {}

int GameDialogs_QVD1::nextLevelIndex(int levelIndex) {
    if (levelIndex < 0 || levelIndex >= 19) return 0;
    return levelIndex + 1;
}

void GameDialogs_QVD1::onStart() {}
void GameDialogs_QVD1::onFrame() {}
void GameDialogs_QVD1::playOnce(const Asset<AudioClip>&) {}
