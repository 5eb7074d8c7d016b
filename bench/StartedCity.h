// The City scene loaded and past its briefing, for the benchmarks that time frames of play.
#pragma once

#include <string>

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
    return {};
}

}  // namespace bench
