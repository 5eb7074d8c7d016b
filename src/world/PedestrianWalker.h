#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"

// A passer-by on the pavement: walks round and round the waypoints of `path` (its children,
// in child order, read when it first runs), from the last one straight on to the first,
// turning to face where it goes and staying upright. A path without waypoints leaves the
// walker standing where it is.
class PedestrianWalker : public sb::Behaviour {
  public:
    sb::Ref<sb::SceneObject> path;
    float speed = 1.4f;  // m/s
    int startIndex = 0;  // the waypoint walked to first (wrapped into the path)

    int target = 0;  // the waypoint being walked to; read by automation
    int waypointCount() const { return static_cast<int>(points_.size()); }

    void onStart() override;
    void onFrame() override;

  private:
    std::vector<sb::Vec3> points_;
    sb::math::StraightFacing facing_;
};
