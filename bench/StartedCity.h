// The City scene loaded and past its briefing, for the benchmarks that time frames of play.
#pragma once

#include <string>

#include "mission/TimeController_QVD1.h"
#include "mission/startmission_QVD1.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace bench {

// Loads City into `world` and plays `frames` frames of `dt` seconds after its start button: the
// briefing holds the game until that button is pressed once the briefing is up, so the frames
// measured are those of play (HUD up, timer running, the follow camera on the robot), not of a
// level waiting behind its dialog. Returns what went wrong, or nothing.
inline std::string startCity(sb::World& world, float dt, int frames) {
    sb::setLogEcho(false);
    sb::Assets::setContentRoots({SHIFTBOT_GENERATED_CONTENT_DIR, SHIFTBOT_CONTENT_DIR});
    if (!sb::SceneManager::of(world).loadScene("City"))
        return sb::SceneManager::of(world).lastError();
    world.frame(dt);
    world.frame(dt);
    auto* start = world.findComponent<startmission_QVD1>();
    if (!start) return "City has no mission start";
    start->StartMission();
    for (int i = 0; i < frames; ++i)
        world.frame(dt);
    // The level's countdown (200 s, 10 000 frames at 50 a second) would run out within a
    // long measurement, and its time-up dialog holds the game: the frames after it would be
    // those of a paused level. It still counts down, from far enough.
    auto* clock = world.findComponent<TimeController_QVD1>();
    if (!clock) return "City has no countdown";
    clock->timeToCompleteLevel = 1e5f;
    return {};
}

}  // namespace bench
