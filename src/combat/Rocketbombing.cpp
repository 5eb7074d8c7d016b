/*
 * Launches a rocket on request: plays the sound, spawns the prefab at the muzzle's pose and gives
 * it a velocity along the muzzle's forward direction. The class keeps no timer or ammunition
 * count, so every call tries a launch.
 */
#include "combat/Rocketbombing.h"

#include "combat/CombatLinks.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Prefab.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

using namespace sb;

SB_REFLECT(Rocketbombing, sb::Behaviour) {
    r.required("bullet", &Rocketbombing::bullet)
        .describe("The rocket prefab (it carries a rigid body)");
    r.field("muzzlePoint", &Rocketbombing::muzzlePoint)
        .describe("Where the rocket leaves, and which way it flies");
    r.field("speed", &Rocketbombing::speed)
        .describe("Launch speed of the rocket, in metres per second");
    r.field("rocketsound", &Rocketbombing::rocketsound).describe("Sound of a launch");
    r.field("player", &Rocketbombing::player).describe("Audio source that plays the launch sound");
    r.op("onfirerocket", &Rocketbombing::onfirerocket)
        .describe("Fires one rocket (the player's rocket button)");
}

void Rocketbombing::onfirerocket() {
    // Comes before the muzzle check, so the sound is asked for even when no rocket can leave.
    combatlinks::playOneShot(player, rocketsound);
    SceneObject* muzzle = muzzlePoint.get();
    if (!muzzle) return;
    const Transform& at = muzzle->transform();
    SceneObject* rocket = combatlinks::spawn(world(), bullet, at.position(), at.rotation());
    // Forward (0, 0, 1) at speed 10 gives a velocity of (0, 0, 10).
    if (rocket) combatlinks::setVelocity(*rocket, at.forward() * speed);
}
