/*
 * Looks the player up by tag at start, then turns towards it each frame.
 */
#include "cameras/Lookat.h"

#include "platform/core/Reflection.h"
#include "platform/core/World.h"

using namespace sb;

SB_REFLECT(Lookat, sb::Behaviour) {
    r.field("player", &Lookat::player).describe("The object this one keeps facing");
}

void Lookat::onStart() {
    // Replaces a `player` set earlier; if none is found, the object keeps its rotation.
    player.reset(world().findWithTag("Player"));
}

void Lookat::onFrame() {
    if (SceneObject* p = player.get()) transform().lookAt(p->transform().position());
}
