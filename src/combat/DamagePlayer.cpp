#include "combat/DamagePlayer.h"

#include "platform/core/Reflection.h"

SB_REFLECT(DamagePlayer, sb::DamageBase) {
    r.field("Explosive", &DamagePlayer::Explosive);
    r.field("ExplosionRadius", &DamagePlayer::ExplosionRadius);
    r.field("ExplosionForce", &DamagePlayer::ExplosionForce);
    r.field("HitedActive", &DamagePlayer::HitedActive);
    r.field("TimeActive", &DamagePlayer::TimeActive);
    r.field("timetemp", &DamagePlayer::timetemp);
    r.op("Active", &DamagePlayer::Active);
}

void DamagePlayer::Active() {}
void DamagePlayer::onStart() {}
void DamagePlayer::onFrame() {}
void DamagePlayer::onContact(const sb::Contact&) {}
void DamagePlayer::blast() {}
