#include "world/LevelGate.h"

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "state/GlobalScripts.h"

using namespace sb;

SB_REFLECT(LevelGate, sb::Behaviour) {
    r.field("minLevel", &LevelGate::minLevel);
    r.field("maxLevel", &LevelGate::maxLevel);
    r.field("objects", &LevelGate::objects);
    r.field("waitForPlay", &LevelGate::waitForPlay);
    r.op("Apply", &LevelGate::Apply);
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
    pending_ = waitForPlay && Open() && world().timeScale() != 1.0f;
    if (!pending_) Apply();
}

void LevelGate::onFrame() {
    if (!pending_ || world().timeScale() != 1.0f) return;
    pending_ = false;
    Apply();
}
