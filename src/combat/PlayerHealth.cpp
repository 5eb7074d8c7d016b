#include "combat/PlayerHealth.h"

#include "platform/core/Reflection.h"

SB_REFLECT(PlayerHealth, sb::Behaviour) {
    r.field("maxHealth", &PlayerHealth::maxHealth);
    r.field("currentHealth", &PlayerHealth::currentHealth);
    r.field("explode", &PlayerHealth::explode);
    r.field("playerDead", &PlayerHealth::playerDead);
}

void PlayerHealth::onStart() {}
void PlayerHealth::onFrame() {}
