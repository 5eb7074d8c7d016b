/*
 * Polls the particle systems below its object every frame and destroys that object once none is
 * still playing or the time limit has passed.
 */
#include "platform/packages/effects/ParticleEffect.h"

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/packages/effects/ParticleSystem.h"

namespace sb {

void ParticleEffect::onStart() {
    started_ = world().time().time;
}

void ParticleEffect::onFrame() {
    if (removed_) return;
    // Stays false when no system is left below, so an effect whose systems have already removed
    // themselves goes too.
    bool playing = false;
    for (ParticleSystem* p : object().componentsBelow<ParticleSystem>(true)) {
        if (!p->finished()) playing = true;
    }
    if (playing && world().time().time - started_ < maxLifeTime) return;
    removed_ = true;
    world().destroy(object());
}

SB_REFLECT(ParticleEffect, Behaviour) {
    r.field("maxLifeTime", &ParticleEffect::maxLifeTime)
        .describe("Seconds after which the effect is removed whatever its particles do");
}

}  // namespace sb
