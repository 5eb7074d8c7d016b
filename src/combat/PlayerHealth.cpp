/*
 * Shows a health value on a bar and plays a death sound and effect when it runs out. Nothing here
 * lowers currentHealth; onFrame polls it, so other code only has to write the field. The explode
 * flag is a latch that onStart arms and the first frame at 0 or less releases.
 */
#include "combat/PlayerHealth.h"

#include "combat/CombatLinks.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Prefab.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"

using namespace sb;

SB_REFLECT(PlayerHealth, sb::Behaviour) {
    r.field("maxHealth", &PlayerHealth::maxHealth).describe("Health at the first run");
    r.field("currentHealth", &PlayerHealth::currentHealth)
        .describe("Health left; at 0 or less the death sound and effect play once");
    r.field("healthProgress", &PlayerHealth::healthProgress)
        .describe("The health bar's filled picture");
    r.field("audioSource", &PlayerHealth::audioSource)
        .describe("Audio source of the death sound (this object's, found at the first run)");
    r.field("deathSound", &PlayerHealth::deathSound).describe("Sound played once on death");
    r.field("particles", &PlayerHealth::particles).describe("Effect spawned once on death");
    r.field("explode", &PlayerHealth::explode)
        .describe("The death effect has still to play (cleared once it has)");
    r.field("playerDead", &PlayerHealth::playerDead).describe("Set once health has run out");
}

void PlayerHealth::onStart() {
    explode = true;
    playerDead = false;
    currentHealth = maxHealth;
    audioSource = combatlinks::audioSourceOf(object());
}

void PlayerHealth::onFrame() {
    // A health of 40 gives a fill of 0.4; with maxHealth 200 the value passed starts at 2.0, as
    // nothing is clamped here.
    if (healthProgress) combatlinks::setFill(healthProgress, currentHealth / kBarScale);
    if (currentHealth <= 0.0f && explode) {
        combatlinks::playOneShot(audioSource, deathSound);
        combatlinks::spawn(world(), particles, transform().position(), transform().rotation());
        explode = false;
        // Stays set if health rises again; onStart is what clears it.
        playerDead = true;
    }
}
