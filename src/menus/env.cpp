#include "menus/env.h"

#include "platform/content/Prefab.h"
#include "platform/core/World.h"

SB_REFLECT(env, sb::Behaviour) {
    r.field("enver", &env::enver)
        .describe("The template placed where this object stands at its first run");
}

void env::onStart() {
    // Without a template there is nothing to place (instantiate logs the missing prefab).
    if (!enver) return;
    sb::instantiate(world(), enver, transform().position(), transform().rotation());
}
