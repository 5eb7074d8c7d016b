#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

// Switches a group of scene objects (the enemies of the later worlds) on for the levels from
// `minLevel` to `maxLevel` (level indices, both ends included) and off for all others, once
// the level starts. The gated objects should sit in the scene inactive, so that nothing of
// theirs runs before the gate has looked at the level.
//
// A level opens held (time scale 0) behind its briefing, and a rocket launcher that first runs
// in a held game never fires; so with `waitForPlay` the objects of an open gate are switched
// on at the first frame the game runs at normal speed, not while it is held.
class LevelGate : public sb::Behaviour {
  public:
    int32_t minLevel = 5;
    int32_t maxLevel = 19;
    std::vector<sb::Ref<sb::SceneObject>> objects;
    bool waitForPlay = true;

    // Whether the level being played lies in the gate's range.
    bool Open() const;
    // Brings every gated object to the state the current level wants now; dead entries are
    // skipped.
    void Apply();

    void onStart() override;
    void onFrame() override;

  private:
    bool pending_ = false;  // open, waiting for the game to run
};
