#include "mission/TimeController_QVD1.h"

#include <cmath>
#include <cstdlib>

#include "mission/GameDialogs_QVD1.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

using namespace sb;

SB_REFLECT(TimeController_QVD1, sb::Behaviour) {
    r.field("timeToCompleteLevel", &TimeController_QVD1::timeToCompleteLevel);
    r.staticField("isTimeOver", &TimeController_QVD1::isTimeOver);
    r.staticField("isGamePaused", &TimeController_QVD1::isGamePaused);
    r.field("buttonPaused", &TimeController_QVD1::buttonPaused);
    r.field("GameControls", &TimeController_QVD1::GameControls);
    r.field("zoomSprite", &TimeController_QVD1::zoomSprite);
    r.op("Pasue", &TimeController_QVD1::Pasue);
}

int TimeController_QVD1::timeLimitFor(int levelIndex) {
    if (levelIndex < 0 || levelIndex >= static_cast<int>(kTimeLimits.size())) return -1;
    return kTimeLimits[static_cast<size_t>(levelIndex)];
}

std::string TimeController_QVD1::clockText(float seconds) {
    // Minutes from the magnitude; seconds truncated toward zero, remainder keeps the sign.
    const int m = static_cast<int>(std::fabs(seconds / 60.0f));
    const int s = static_cast<int>(seconds) % 60;
    std::string text = "0" + std::to_string(m) + ":";
    text += s < 10 ? "0" + std::to_string(s) : std::to_string(s);
    return text;
}

void TimeController_QVD1::onStart() {}

void TimeController_QVD1::onFrame() {}

void TimeController_QVD1::Pasue() {}
