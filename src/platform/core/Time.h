#pragma once

#include <cstdint>

namespace sb {

// The game's clocks. Scaled time stops while the time scale is 0 (the only pause switch);
// unscaled time keeps running; real time is the wall clock in windowed runs and the sum of
// unscaled frame times in headless runs, so those repeat exactly.
struct Time {
    static constexpr float kPhysicsStep = 1.0f / 50.0f;
    static constexpr float kMaxFrameTime = 0.1f;
    static constexpr int kMaxPhysicsStepsPerFrame = 8;

    float timeScale = 1.0f;
    double time = 0;  // scaled, since the world started
    double unscaledTime = 0;
    double realTime = 0;
    float deltaTime = 0;  // scaled frame time (the physics step while in a physics step)
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = kPhysicsStep;
    int64_t frameCount = 0;
    bool inPhysicsStep = false;
};

}  // namespace sb
