#include "mission/MissionFail_QVD1.h"

#include "platform/core/Reflection.h"

SB_REFLECT(MissionFail_QVD1, sb::Behaviour) {}

void MissionFail_QVD1::onTriggerEnter(sb::Collider&) {}
