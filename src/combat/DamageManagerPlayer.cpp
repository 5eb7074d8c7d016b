#include "combat/DamageManagerPlayer.h"

#include "platform/core/Reflection.h"

SB_REFLECT(DamageManagerPlayer, sb::Behaviour) {
    r.field("HP", &DamageManagerPlayer::HP);
    r.field("hp", &DamageManagerPlayer::hp);
    r.field("checkonetime", &DamageManagerPlayer::checkonetime);
    r.op("ApplyDamage", &DamageManagerPlayer::ApplyDamage);
    r.op("Dead", &DamageManagerPlayer::Dead);
}

void DamageManagerPlayer::ApplyDamage(int) {}
void DamageManagerPlayer::Dead() {}
void DamageManagerPlayer::onEnable() {}
void DamageManagerPlayer::onStart() {}
void DamageManagerPlayer::showBar() {}
