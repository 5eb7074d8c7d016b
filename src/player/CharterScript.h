#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"

// A pedestrian walking a looped path: the children of `pathsGiven`, in child order. It walks
// to each waypoint in turn, pauses one frame at the last, heads straight back to the first and
// starts over. It halts while the police-car model is right in front of it.
class CharterScript : public sb::Behaviour {
  public:
    // The model the look-ahead ray stops for, and how far ahead it looks.
    static constexpr const char* kBlockerName = "pasted__polySurface1";
    static constexpr float kLookAhead = 6.0f;
    // Closer than this to a waypoint counts as there.
    static constexpr float kArrived = 0.1f;

    float speed = 0;  // scene units per second
    std::vector<sb::Ref<sb::SceneObject>> Targets;
    sb::Ref<sb::SceneObject> pathsGiven;
    sb::Vec3 frontoffSets{0};  // from the own position to the look-ahead ray's origin
    bool isCollideWithPoliceCar = false;

    // Kept public so automation can read them; only this class writes them.
    bool isComplete = false;
    int counter = 0;

    // What the look-ahead ray met at this frame's look (null when nothing). Automation may
    // read it; writing it is ignored, the next frame's look sets it again.
    sb::Ref<sb::SceneObject> hit() const;
    void setHit(sb::Ref<sb::SceneObject>) {}

    void onStart() override;
    void onFrame() override;

  private:
    void walk();

    // While no police-car model has a collider the ray cannot stop the walk: it is then cast
    // only when `hit` is read, from where the walker looked (`lookPending_`).
    mutable sb::Ref<sb::SceneObject> hit_;
    mutable bool lookPending_ = false;
    sb::Vec3 lookFrom_{0};
    sb::Vec3 lookAlong_{0};
    sb::math::StraightFacing facing_;
};
