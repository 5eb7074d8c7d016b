#pragma once

#include <string>

#include "platform/core/Contact.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

namespace sb {
class Prefab;
}  // namespace sb

// A small building the player's rockets can blow up: the first hit by one of the player's
// projectiles hides the intact building and puts its blast version (a building carrying
// `ExplosionBuilding`, which falls apart as soon as it appears) in the same place.
class BuildingBlast : public sb::Behaviour {
  public:
    sb::Asset<sb::Prefab> blast;  // the building in pieces; nothing is spawned without it
    std::string projectileTag = "Projectile";
    bool blown = false;

    // Hides the building and spawns the blast at its pose; does nothing a second time.
    void Blast();

    void onContact(const sb::Contact& contact) override;
};
