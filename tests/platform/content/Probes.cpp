/*
 * Gives the test components the tables of names through which content files set their fields and
 * bind their operations. The strings are the keys used in the JSON, so renaming one breaks the
 * files that mention it. Switcher also has its callbacks here, which ask the SceneManager for
 * another scene while the World is running.
 */
#include "Probes.h"

#include "platform/content/SceneManager.h"
#include "platform/core/World.h"

namespace sb::test {

SB_REFLECT(Marker, Behaviour) {
    r.field("id", &Marker::id);
}

SB_REFLECT(Probe, Behaviour) {
    r.field("flag", &Probe::flag);
    r.field("count", &Probe::count);
    r.field("small", &Probe::small);
    r.field("speed", &Probe::speed);
    r.field("precise", &Probe::precise);
    r.field("label", &Probe::label);
    r.field("v2", &Probe::v2);
    r.field("v3", &Probe::v3);
    r.field("v4", &Probe::v4);
    r.field("turn", &Probe::turn);
    r.field("gear", &Probe::gear);
    r.field("target", &Probe::target);
    r.field("marker", &Probe::marker);
    r.field("numbers", &Probe::numbers);
    r.field("words", &Probe::words);
    r.field("objects", &Probe::objects);
    r.field("spawn", &Probe::spawn);
    r.field("onClick", &Probe::onClick);
    // Registered as static, so a scene file that sets it is refused as class-wide.
    r.staticField("classWide", &Probe::classWide);
    r.field("pokes", &Probe::pokes);
    r.op("poke", &Probe::poke);
    r.op("say", &Probe::say);
}

SB_REFLECT(Needy, Behaviour) {
    r.required("must", &Needy::must);
    r.required("mustSpawn", &Needy::mustSpawn);
    r.field("extra", &Needy::extra);
}

void Switcher::onFrame() {
    // Counts before looking at next, so a name filled in after the first frame is never acted on.
    if (++frames == 1 && !next.empty()) SceneManager::of(world()).loadScene(next);
}

void Switcher::onCreate() {
    if (!atCreate.empty()) SceneManager::of(world()).loadScene(atCreate);
}

SB_REFLECT(Switcher, Behaviour) {
    r.field("next", &Switcher::next);
    r.field("atCreate", &Switcher::atCreate);
}

// Names itself and not Behaviour as its base, so files cannot add it as a component.
SB_REFLECT(Settings, Settings) {
    r.staticField("volume", &Settings::volume);
}

}  // namespace sb::test
