/*
 * Keeps the player's hit points and mirrors them on the health bar. Damage runs through
 * ApplyDamage to Dead, which switches the player off and opens the failure dialog, while
 * checkonetime limits this to one death until the next enabling or start. Code that changes hp has
 * to call showBar afterwards, because nothing here redraws the bar each frame.
 */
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
    r.field("HealthBar", &DamageManagerPlayer::HealthBar)
        .describe("The health bar's filled picture (hp / HP)");
    r.field("HitSound", &DamageManagerPlayer::HitSound)
        .describe("Sounds of the player taking damage; one is played per hit");
    r.field("Effect", &DamageManagerPlayer::Effect)
        .describe("An effect prefab kept for content; the code does not use it");
    r.field("HP", &DamageManagerPlayer::HP)
        .describe("The player's full hit points (2000, set on every enabling)");
    r.field("hp", &DamageManagerPlayer::hp)
        .describe(
            "The player's hit points left; at 0 or less the player dies and the mission fails");
    r.field("checkonetime", &DamageManagerPlayer::checkonetime)
        .describe("The player may still die (true once per enabling)");
    r.op("ApplyDamage", &DamageManagerPlayer::ApplyDamage)
        .describe("Takes that many hit points off the player and refreshes the health bar");
    r.op("Dead", &DamageManagerPlayer::Dead)
        .describe("Kills the player now: the player object goes off and the failure dialog opens");
}

void DamageManagerPlayer::showBar() {
    // The casts avoid integer division, which would give 0 for any partly drained bar: 500 of 2000
    // must give 0.25. The test on HP avoids dividing by zero, and setFill limits the result to the
    // bar's range.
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
    // Reads the HP field and not the constant, so a maximum changed since onEnable applies from
    // here, and hit points lost in between are restored.
    hp = HP;
    showBar();
}

void DamageManagerPlayer::ApplyDamage(int damage) {
    // At exactly 0 a further hit is still taken off, but checkonetime keeps the dialog from being
    // opened again.
    if (hp < 0) return;
    if (const auto* clip = combatlinks::pickClip(world(), HitSound))
        combatlinks::playClipAtPoint(world(), *clip, transform().position());
    hp = combatlinks::subtractHitPoints(hp, damage);
    if (hp <= 0 && checkonetime) Dead();
    // Drawn after Dead as well, so that the fatal hit empties the bar: 30 - 50 leaves -20, which
    // setFill shows as 0.
    showBar();
}

void DamageManagerPlayer::Dead() {
    checkonetime = false;
    // The object is switched off, not destroyed, so the dialog lookup below and the showBar call
    // in ApplyDamage can still use this component. Calling Dead directly leaves hp and the bar as
    // they were.
    object().setActive(false);
    if (auto* d = combatlinks::dialogs(world())) d->Dia_Failed();
}
