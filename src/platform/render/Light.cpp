#include "platform/render/Light.h"

#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

namespace sb {

SB_REFLECT(Light, Behaviour) {
    r.field("color", &Light::color);
    r.field("intensity", &Light::intensity);
    r.field("ambientColor", &Light::ambientColor);
}

Vec3 Light::direction() const {
    return transform().forward();
}

}  // namespace sb
