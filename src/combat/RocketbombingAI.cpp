/*
 * Fires rockets from a muzzle on a repeating timer that is set up once, in onStart. Each call
 * spawns the prefab at the muzzle's pose and sets its velocity along the muzzle's forward
 * direction. The timer and a direct call share onfirerocket, which does not look at the time scale
 * itself.
 */
#include "combat/RocketbombingAI.h"

#include "combat/CombatLinks.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Prefab.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

using namespace sb;

SB_REFLECT(RocketbombingAI, sb::Behaviour) {
    r.required("bullet", &RocketbombingAI::bullet)
        .describe("The rocket prefab (it carries a rigid body)");
    r.field("muzzlePoint", &RocketbombingAI::muzzlePoint)
        .describe("Where the rocket leaves, and which way it flies");
    r.field("speed", &RocketbombingAI::speed)
        .describe("Launch speed of the rocket, in metres per second");
    r.field("rocketsound", &RocketbombingAI::rocketsound)
        .describe("A launch sound kept for content; this launcher never plays it");
    r.field("player", &RocketbombingAI::player)
        .describe("An audio source kept for content; this launcher never plays it");
    r.op("onfirerocket", &RocketbombingAI::onfirerocket)
        .describe("Fires one rocket now (it also fires every 5 s on its own)");
}

// The comparison is exact, so slow motion at 0.5 also keeps the timer from being set.
void RocketbombingAI::onStart() {
    // A launcher that first runs during the briefing or a pause stays silent for good.
    if (world().time().timeScale == 1.0f)
        repeatCall(&RocketbombingAI::onfirerocket, kFirePeriod, kFirePeriod);
}

void RocketbombingAI::onfirerocket() {
    SceneObject* muzzle = muzzlePoint.get();
    // A missing muzzle skips just this shot; the timer is left running.
    if (!muzzle) return;
    const Transform& at = muzzle->transform();
    SceneObject* rocket = combatlinks::spawn(world(), bullet, at.position(), at.rotation());
    if (rocket) combatlinks::setVelocity(*rocket, at.forward() * speed);
}
