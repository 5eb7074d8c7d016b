#include "combat/RocketColisionChecker_QVD1.h"

#include "platform/core/Reflection.h"
#include "platform/core/World.h"

SB_REFLECT(RocketColisionChecker_QVD1, sb::Behaviour) {
    r.op("show_damgaecar", &RocketColisionChecker_QVD1::show_damgaecar);
}

void RocketColisionChecker_QVD1::show_damgaecar(sb::SceneObject*) {}
void RocketColisionChecker_QVD1::onContact(const sb::Contact&) {}
RocketColisionChecker_QVD1* RocketColisionChecker_QVD1::onControls(sb::World& world) {
    sb::SceneObject* controls = world.findWithTag("controls");
    return controls ? controls->component<RocketColisionChecker_QVD1>() : nullptr;
}
