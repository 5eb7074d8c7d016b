#include "platform/render/Environment.h"

#include "platform/core/Reflection.h"

namespace sb {

SB_REFLECT(Environment, Behaviour) {
    r.field("skyTopColor", &Environment::skyTopColor);
    r.field("skyHorizonColor", &Environment::skyHorizonColor);
    r.field("groundColor", &Environment::groundColor);
    r.field("fog", &Environment::fog);
    r.field("fogColor", &Environment::fogColor);
    r.field("fogStart", &Environment::fogStart);
    r.field("fogEnd", &Environment::fogEnd);
}

}  // namespace sb
