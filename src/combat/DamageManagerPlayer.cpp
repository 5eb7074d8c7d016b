#include "combat/DamageManagerPlayer.h"

#include "combat/CombatLinks.h"
#include "mission/GameDialogs_QVD1.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Prefab.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"

using namespace sb;

SB_REFLECT(DamageManagerPlayer, sb::Behaviour) {
    r.field("HealthBar", &DamageManagerPlayer::HealthBar);
    r.field("HitSound", &DamageManagerPlayer::HitSound);
    r.field("Effect", &DamageManagerPlayer::Effect);
    r.field("HP", &DamageManagerPlayer::HP);
    r.field("hp", &DamageManagerPlayer::hp);
    r.field("checkonetime", &DamageManagerPlayer::checkonetime);
    r.op("ApplyDamage", &DamageManagerPlayer::ApplyDamage);
    r.op("Dead", &DamageManagerPlayer::Dead);
}

void DamageManagerPlayer::showBar() {
    combatlinks::setFill(HealthBar, HP > 0 ? static_cast<float>(hp) / static_cast<float>(HP) : 0);
}

void DamageManagerPlayer::onEnable() {
    // Every enabling heals completely; the scene's value of HP is never used.
    HP = kFullHP;
    hp = kFullHP;
    showBar();
    checkonetime = true;
}

void DamageManagerPlayer::onStart() {
    checkonetime = true;
    hp = HP;
    showBar();
}

void DamageManagerPlayer::ApplyDamage(int damage) {
    if (hp < 0) return;
    if (const auto* clip = combatlinks::pickClip(world(), HitSound))
        combatlinks::playClipAtPoint(world(), *clip, transform().position());
    hp = combatlinks::subtractHitPoints(hp, damage);
    if (hp <= 0 && checkonetime) Dead();
    showBar();
}

void DamageManagerPlayer::Dead() {
    checkonetime = false;
    object().setActive(false);
    if (auto* d = combatlinks::dialogs(world())) d->Dia_Failed();
}
