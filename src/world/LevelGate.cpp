/*
 * Compares the global level index with an inclusive range and sets the gated objects to match,
 * either at start or once in a later frame. onStart() decides between the two, and the pending
 * flag carries that decision to onFrame().
 */
#include "world/LevelGate.h"

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "state/GlobalScripts.h"

using namespace sb;

SB_REFLECT(LevelGate, sb::Behaviour) {
    r.field("minLevel", &LevelGate::minLevel)
        .describe("First level (0-19) whose play switches the objects on");
    r.field("maxLevel", &LevelGate::maxLevel)
        .describe("Last level (0-19) whose play switches the objects on");
    r.field("objects", &LevelGate::objects)
        .describe("The gated objects (they sit in the scene inactive)");
    r.field("waitForPlay", &LevelGate::waitForPlay)
        .describe(
            "Switch an open gate's objects on at the first frame the game runs, not while it is "
            "held");
    r.op("Apply", &LevelGate::Apply)
        .describe("Brings every gated object to the state the current level wants, now");
}

bool LevelGate::Open() const {
    const int32_t level = GlobalScripts::CurrLevelIndex;
    return level >= minLevel && level <= maxLevel;
}

void LevelGate::Apply() {
    const bool open = Open();
    for (const Ref<SceneObject>& ref : objects) {
        if (SceneObject* o = ref.get()) o->setActive(open);
    }
}

void LevelGate::onStart() {
    // Only an open gate waits; a closed one switches its objects off at once, even while time is
    // held.
    pending_ = waitForPlay && Open() && world().timeScale() != 1.0f;
    if (!pending_) Apply();
}

void LevelGate::onFrame() {
    if (!pending_ || world().timeScale() != 1.0f) return;
    // Cleared so the objects are set once and later changes to their active state are left alone.
    pending_ = false;
    Apply();
}
