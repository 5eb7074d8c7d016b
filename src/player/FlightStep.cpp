/*
 * Moves a component's object by one frame of flight, with the flags and step sizes passed in by
 * the caller.
 */
#include "player/FlightStep.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"

void flightStep(sb::Component& self, bool forward, bool climb, float forwardStep, float climbStep) {
    if (self.world().time().deltaTime <= 0.0f) return;
    sb::Transform& t = self.transform();
    // Both flags may be set together, and the two moves then add up to a diagonal one.
    if (forward) t.translate(sb::Vec3(0.0f, 0.0f, forwardStep), sb::Space::Self);
    if (climb) t.translate(sb::Vec3(0.0f, climbStep, 0.0f), sb::Space::Self);
}
