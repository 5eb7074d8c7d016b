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
    r.field("bullet", &RocketbombingAI::bullet);
    r.field("muzzlePoint", &RocketbombingAI::muzzlePoint);
    r.field("speed", &RocketbombingAI::speed);
    r.field("rocketsound", &RocketbombingAI::rocketsound);
    r.field("player", &RocketbombingAI::player);
    r.op("onfirerocket", &RocketbombingAI::onfirerocket);
}

void RocketbombingAI::onStart() {
    // A launcher that first runs during the briefing or a pause stays silent for good.
    if (world().time().timeScale == 1.0f)
        repeatCall(&RocketbombingAI::onfirerocket, kFirePeriod, kFirePeriod);
}

void RocketbombingAI::onfirerocket() {
    SceneObject* muzzle = muzzlePoint.get();
    if (!muzzle) return;
    const Transform& at = muzzle->transform();
    SceneObject* rocket = combatlinks::spawn(world(), bullet, at.position(), at.rotation());
    if (rocket) combatlinks::setVelocity(*rocket, at.forward() * speed);
}
