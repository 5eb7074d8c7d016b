#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace sb {

class WeaponUser;

// Computer-controlled aiming: picks the nearest object tagged with one of TargetTag inside
// Distance, turns its object towards it, and once the aim is within the AimDirection cone
// fires a weapon of the weapon user on its own object, a randomly chosen one, every FireInterval
// seconds.
class AIAiming : public Behaviour {
  public:
    std::vector<std::string> TargetTag{"Enemy"};
    float Distance = 100.0f;     // how far it looks for targets
    float AimDirection = 0.9f;   // minimum cosine between its forward axis and the target
    float TurnSpeed = 90.0f;     // degrees per second
    float FireInterval = 1.0f;   // seconds between launches
    bool RotateToTarget = true;  // turn the object; off: aim only with the object's heading

    void onStart() override;
    void onFrame() override;

    SceneObject* currentTarget() const { return target_.get(); }

  private:
    SceneObject* pickTarget() const;
    bool hasAnyTag(const SceneObject& o) const;

    Ref<SceneObject> target_;
    double nextFire_ = 0;
};

}  // namespace sb
