#pragma once

#include "platform/core/Contact.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

namespace sb {
class Prefab;
}  // namespace sb

// Destroys the traffic cars its object touches, and offers the car-destruction routine to
// everything else that wrecks a car: count it, hide it, leave an explosion and a wreck whose
// parts fly apart and vanish after 2 s.
class RocketColisionChecker_QVD1 : public sb::Behaviour {
  public:
    static constexpr float kWreckPartLifeTime = 2.0f;

    sb::Asset<sb::Prefab> bulletCarExplosion;  // explosion effect at the destroyed car
    sb::Asset<sb::Prefab> dummyCar;            // the wreck hierarchy
    sb::Asset<sb::Prefab> bulletImpactFX;      // not used by the code

    // Counts, hides and replaces `colinfo` by an explosion and a flying wreck. Null does
    // nothing.
    void show_damgaecar(sb::SceneObject* colinfo);

    void onContact(const sb::Contact& contact) override;

    // The checker on the object tagged "controls" (null if there is none).
    static RocketColisionChecker_QVD1* onControls(sb::World& world);
};
