#include "combat/DamageManager.h"

#include "combat/CombatLinks.h"
#include "combat/RocketColisionChecker_QVD1.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Prefab.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

using namespace sb;

SB_REFLECT(DamageManager, sb::Behaviour) {
    r.field("HitSound", &DamageManager::HitSound);
    r.field("Effect", &DamageManager::Effect);
    r.field("HP", &DamageManager::HP);
    r.field("checkonetime", &DamageManager::checkonetime);
    r.op("ApplyDamage", &DamageManager::ApplyDamage);
    r.op("Dead", &DamageManager::Dead);
}

void DamageManager::onStart() {
    checkonetime = true;
}

void DamageManager::onEnable() {
    checkonetime = true;
    HP = kFullHP;
}

void DamageManager::ApplyDamage(int damage) {
    if (HP < 0) return;
    if (const auto* clip = combatlinks::pickClip(world(), HitSound))
        combatlinks::playClipAtPoint(world(), *clip, transform().position());
    HP = combatlinks::subtractHitPoints(HP, damage);
    if (HP <= 0 && checkonetime) Dead();
}

void DamageManager::Dead() {
    checkonetime = false;
    if (auto* checker = combatlinks::carDestruction(world())) checker->show_damgaecar(&object());
    object().setActive(false);
}
