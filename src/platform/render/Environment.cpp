/*
 * Registers the sky colours and fog settings with the reflection system, each under its field's
 * name and with a description; no sky or fog is computed here.
 */
#include "platform/render/Environment.h"

#include "platform/core/Reflection.h"

namespace sb {

SB_REFLECT(Environment, Behaviour) {
    r.field("skyTopColor", &Environment::skyTopColor).describe("Sky colour at the zenith");
    r.field("skyHorizonColor", &Environment::skyHorizonColor).describe("Sky colour at the horizon");
    r.field("groundColor", &Environment::groundColor).describe("Colour below the horizon");
    r.field("fog", &Environment::fog).describe("Distance fog on");
    r.field("fogColor", &Environment::fogColor).describe("Colour surfaces fade into");
    // With the default start of 60 and end of 400, the fade spans 340 metres.
    r.field("fogStart", &Environment::fogStart)
        .describe("Metres from the camera where the fog starts");
    r.field("fogEnd", &Environment::fogEnd)
        .describe("Metres from the camera where the fog is full");
}

}  // namespace sb
