#include "player/Transformback_Tire.h"

#include "platform/core/Reflection.h"

SB_REFLECT(Transformback_Tire, sb::Behaviour) {}

void Transformback_Tire::onFrame() {}
