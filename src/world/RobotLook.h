#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"

// Dresses the player's forms as the robot chosen in the robot selection ("MyPlayers"): when
// the level starts, the body and trim parts of every form take that robot's two colours, and
// each robot's own extra parts (horns, shoulder pods...) are shown for it and hidden for the
// others. Robot i uses entry i of the colour lists and of `extras`.
class RobotLook : public sb::Behaviour {
  public:
    std::vector<sb::Vec4> bodyColors;  // per robot
    std::vector<sb::Vec4> trimColors;  // per robot
    // Objects whose meshes (their own and every one below them) take the body or trim colour.
    std::vector<sb::Ref<sb::SceneObject>> bodyParts;
    std::vector<sb::Ref<sb::SceneObject>> trimParts;
    // Per robot: an object holding the parts only that robot has; shown for the chosen one.
    std::vector<sb::Ref<sb::SceneObject>> extras;

    // Written by code: the robot whose look was applied.
    int chosen = 0;

    // The robot to dress for a stored "MyPlayers" value. The store can hold anything (an old
    // install, an edited file): a value with no look of its own falls back to robot 0, the
    // one every player owns, rather than reading past the tables.
    int robotFor(int stored) const;
    // Applies robot `robot`'s look (clamped as above).
    void apply(int robot);

    void onStart() override;

  private:
    int lookCount() const;
};
