#pragma once

// Component types that the loader tests put in their files: one of each kind of field, a
// required reference, and bound operations.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/content/Prefab.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace sb::test {

enum class Gear : int { Park, Drive, Reverse };

struct Marker : Behaviour {
    int id = 0;
};

struct Probe : Behaviour {
    bool flag = false;
    int count = 0;
    uint8_t small = 0;
    float speed = 0;
    double precise = 0;
    std::string label;
    Vec2 v2{0};
    Vec3 v3{0};
    Vec4 v4{0};
    Quat turn = math::identity();
    Gear gear = Gear::Park;
    Ref<SceneObject> target;
    Ref<Marker> marker;
    std::vector<int> numbers;
    std::vector<std::string> words;
    std::vector<Ref<SceneObject>> objects;
    Asset<Prefab> spawn;
    OpBinding onClick;
    static inline int classWide = 0;

    int pokes = 0;
    std::string said;
    void poke() { ++pokes; }
    void say(std::string s) { said = std::move(s); }

    // Creation calls counted across all probes: a build must never run any.
    static inline int created = 0;
    void onCreate() override { ++created; }
};

// A reference the component cannot work without.
struct Needy : Behaviour {
    Ref<SceneObject> must;
    Asset<Prefab> mustSpawn;
    int extra = 0;
};

// Asks for a scene on its first frame (as a dialog button would) or on its creation (as a
// start screen entered a second time does).
struct Switcher : Behaviour {
    std::string next;
    std::string atCreate;
    int frames = 0;
    void onCreate() override;
    void onFrame() override;
};

// Shared state with no component: automation may reach it, content may not add it.
struct Settings {
    static inline int volume = 0;
};

}  // namespace sb::test
