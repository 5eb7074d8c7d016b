#include "platform/packages/effects/ParticleSystem.h"

#include "platform/core/Reflection.h"

namespace sb {

void ParticleSystem::onStart() {}
void ParticleSystem::onFrame() {}

SB_REFLECT(ParticleSystem, Behaviour) {}

}  // namespace sb
