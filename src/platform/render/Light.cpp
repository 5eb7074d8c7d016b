/*
 * Registers the light's colours and strength for reflection and takes its direction from the
 * transform, so turning the object turns the light.
 */
#include "platform/render/Light.h"

#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

namespace sb {

SB_REFLECT(Light, Behaviour) {
    r.field("color", &Light::color).describe("Colour of the sunlight");
    r.field("intensity", &Light::intensity).describe("Strength of the sunlight");
    r.field("ambientColor", &Light::ambientColor).describe("Light that reaches every surface");
}

Vec3 Light::direction() const {
    return transform().forward();
}

}  // namespace sb
