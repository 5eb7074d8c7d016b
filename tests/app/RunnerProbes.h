#pragma once

// Components the runner tests build their scenes from.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace sb::test {

struct RpGauge : Behaviour {
    float level = 0;
    int ticks = 0;
    bool on = false;
    std::string label;
    Vec3 offset{0};
    Quat turn = math::identity();
    std::vector<int> slots;
    Ref<SceneObject> buddy;
    Ref<SceneObject> none;
    Ref<RpGauge> twin;
    static inline int total = 0;

    Ref<SceneObject> adopted;
    void onFrame() override { ++ticks; }
    void reset() { level = 0; }
    void add(int n) { level += static_cast<float>(n); }
    void scale(float f) { level *= f; }
    void toggle(bool b) { on = b; }
    void setLabel(std::string s) { label = std::move(s); }
    void adopt(SceneObject* o) { adopted.reset(o); }
    void boom() { throw std::runtime_error("boom"); }
};

// What Escape did in each frame, as the game reads keys.
struct RpKeys : Behaviour {
    std::vector<std::string> frames;
    void onFrame() override;
};

// Draws from the World's random numbers every frame.
struct RpDice : Behaviour {
    int value = 0;
    void onFrame() override;
};

}  // namespace sb::test
