/*
 * Keeps one music object alive across the menu scenes through a shared reference to the current
 * copy. Each new copy either claims that reference or removes itself.
 */
#include "menus/MenuMusic.h"

#include <algorithm>

#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

using namespace sb;

SB_REFLECT(MenuMusic, sb::Behaviour) {
    r.field("scenes", &MenuMusic::scenes)
        .describe("The scenes the menu music plays through; it stops in any other");
    r.classWide("current", &MenuMusic::current);
}

MenuMusic* MenuMusic::playing() {
    return current.get();
}

void MenuMusic::onCreate() {
    MenuMusic* other = current.get();
    // A copy belonging to another world does not count, so each world can start its own music.
    if (other && other != this && &other->world() == &world()) {
        // The music already plays; this screen's copy would start it over.
        object().setActive(false);
        world().destroy(object());
        return;
    }
    current.reset(this);
    world().keepAcrossLoads(object());
}

void MenuMusic::onFrame() {
    const Scene* scene = world().activeScene();
    // While no scene is active the music is left alone.
    if (!scene || std::find(scenes.begin(), scenes.end(), scene->name()) != scenes.end()) return;
    object().setActive(false);
    world().destroy(object());
    // Cleared only if it still points here, so a newer copy's claim survives.
    if (current.get() == this) current.reset();
}
