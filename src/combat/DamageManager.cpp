#include "combat/DamageManager.h"

#include "platform/core/Reflection.h"

SB_REFLECT(DamageManager, sb::Behaviour) {
    r.field("HP", &DamageManager::HP);
    r.field("checkonetime", &DamageManager::checkonetime);
    r.op("ApplyDamage", &DamageManager::ApplyDamage);
    r.op("Dead", &DamageManager::Dead);
}

void DamageManager::ApplyDamage(int) {}
void DamageManager::Dead() {}
void DamageManager::onEnable() {
    checkonetime = true;
    HP = kFullHP;
}
void DamageManager::onStart() {
    checkonetime = true;
}
