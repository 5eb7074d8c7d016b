/*
 * Counts down a target's hit points and, once they run out, hands the object to the
 * car-destruction component and switches it off. ApplyDamage leads to Dead, and checkonetime,
 * shared by both, keeps later hits from starting a second death. Enabling the object again refills
 * HP and sets the flag anew.
 */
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
    r.field("HitSound", &DamageManager::HitSound)
        .describe("Sounds of taking damage; one is played per hit");
    r.field("Effect", &DamageManager::Effect)
        .describe("An effect prefab kept for content; the code does not use it");
    r.field("HP", &DamageManager::HP)
        .describe("Hit points left (100 when enabled); at 0 or less the target is destroyed");
    r.field("checkonetime", &DamageManager::checkonetime)
        .describe("The target may still die (true once per enabling)");
    r.op("ApplyDamage", &DamageManager::ApplyDamage)
        .describe("Takes that many hit points off; at 0 or less the car is destroyed and counted");
    r.op("Dead", &DamageManager::Dead)
        .describe(
            "Destroys the target now through the car-destruction routine (it counts as a car hit)");
}

void DamageManager::onStart() {
    checkonetime = true;
}

void DamageManager::onEnable() {
    checkonetime = true;
    HP = kFullHP;
}

void DamageManager::ApplyDamage(int damage) {
    // Exactly 0 still passes this test, so checkonetime is what prevents a second death: after 100
    // - 100, another hit plays a sound and lowers HP but does not reach Dead.
    if (HP < 0) return;
    if (const auto* clip = combatlinks::pickClip(world(), HitSound))
        combatlinks::playClipAtPoint(world(), *clip, transform().position());
    HP = combatlinks::subtractHitPoints(HP, damage);
    if (HP <= 0 && checkonetime) Dead();
}

void DamageManager::Dead() {
    // Cleared before the destruction routine runs, so damage arriving during that call cannot
    // enter Dead again through ApplyDamage.
    checkonetime = false;
    if (auto* checker = combatlinks::carDestruction(world())) checker->show_damgaecar(&object());
    // Comes last so that the routine is handed the target before it is switched off. Without a
    // checker in the scene the target still goes off, but no hit is reported.
    object().setActive(false);
}
