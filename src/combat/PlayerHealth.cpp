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
    r.field("maxHealth", &PlayerHealth::maxHealth);
    r.field("currentHealth", &PlayerHealth::currentHealth);
    r.field("healthProgress", &PlayerHealth::healthProgress);
    r.field("audioSource", &PlayerHealth::audioSource);
    r.field("deathSound", &PlayerHealth::deathSound);
    r.field("particles", &PlayerHealth::particles);
    r.field("explode", &PlayerHealth::explode);
    r.field("playerDead", &PlayerHealth::playerDead);
}

void PlayerHealth::onStart() {
    explode = true;
    playerDead = false;
    currentHealth = maxHealth;
    audioSource = combatlinks::audioSourceOf(object());
}

void PlayerHealth::onFrame() {
    if (healthProgress) combatlinks::setFill(healthProgress, currentHealth / kBarScale);
    if (currentHealth <= 0.0f && explode) {
        combatlinks::playOneShot(audioSource, deathSound);
        combatlinks::spawn(world(), particles, transform().position(), transform().rotation());
        explode = false;
        playerDead = true;
    }
}
