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
    r.field("bullet", &Rocketbombing::bullet);
    r.field("muzzlePoint", &Rocketbombing::muzzlePoint);
    r.field("speed", &Rocketbombing::speed);
    r.field("rocketsound", &Rocketbombing::rocketsound);
    r.field("player", &Rocketbombing::player);
    r.op("onfirerocket", &Rocketbombing::onfirerocket);
}

void Rocketbombing::onfirerocket() {
    combatlinks::playOneShot(player, rocketsound);
    SceneObject* muzzle = muzzlePoint.get();
    if (!muzzle) return;
    const Transform& at = muzzle->transform();
    SceneObject* rocket = combatlinks::spawn(world(), bullet, at.position(), at.rotation());
    if (rocket) combatlinks::setVelocity(*rocket, at.forward() * speed);
}
