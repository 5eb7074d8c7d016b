#pragma once

#include "platform/core/Component.h"

// One frame of a flight controller: forward along the object's own Z, then up along its own
// Y, by fixed per-frame steps. A paused frame (no scaled time passes) moves nothing: the steps
// are per frame, so without this a form would go on flying under the pause and end dialogs.
void flightStep(sb::Component& self, bool forward, bool climb, float forwardStep, float climbStep);
