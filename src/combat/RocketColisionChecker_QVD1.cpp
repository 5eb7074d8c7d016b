/*
 * Replaces a car by an explosion and a wreck that bursts into separately moving parts. A contact
 * with an object tagged "TrafficCar" leads into show_damgaecar, which other code can also reach
 * through onControls. The routine counts and hides the car first, then spawns both effects at its
 * position.
 */
#include "combat/RocketColisionChecker_QVD1.h"

#include "combat/CombatLinks.h"
#include "platform/content/Prefab.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "player/RoboTransformControler_QVD1.h"

using namespace sb;

SB_REFLECT(RocketColisionChecker_QVD1, sb::Behaviour) {
    r.field("bulletCarExplosion", &RocketColisionChecker_QVD1::bulletCarExplosion)
        .describe("Explosion effect left where a car is destroyed");
    r.field("dummyCar", &RocketColisionChecker_QVD1::dummyCar)
        .describe("The wreck whose parts fly apart in place of a destroyed car");
    r.field("bulletImpactFX", &RocketColisionChecker_QVD1::bulletImpactFX)
        .describe("An impact effect kept for content; the code does not use it");
    r.op("show_damgaecar", &RocketColisionChecker_QVD1::show_damgaecar)
        .describe(
            "The car-destruction routine: counts the car, hides it and leaves an explosion and a "
            "flying wreck; null does nothing");
}

namespace {

// Depth-first, the root first: the order the wreck's parts are set loose in.
void collectActive(SceneObject& o, std::vector<Ref<SceneObject>>& out) {
    // An inactive object ends the walk of its branch, so it and everything below it stay attached
    // to their parent and get no push.
    if (!o.activeInTree()) return;
    out.emplace_back(&o);
    for (SceneObject* child : o.transform().children())
        collectActive(*child, out);
}

}  // namespace

RocketColisionChecker_QVD1* RocketColisionChecker_QVD1::onControls(World& world) {
    return combatlinks::carDestruction(world);
}

void RocketColisionChecker_QVD1::show_damgaecar(SceneObject* colinfo) {
    if (!colinfo) return;
    World& w = world();
    RoboTransformControler_QVD1::carshitcount += 1;
    colinfo->setActive(false);

    const Vec3 position = colinfo->transform().position();
    const Quat rotation = colinfo->transform().rotation();
    combatlinks::spawn(w, bulletCarExplosion, position, math::identity());
    SceneObject* wreck = combatlinks::spawn(w, dummyCar, position, rotation);
    // The car is already counted and hidden by now, so without a wreck only the flying parts are
    // missing.
    if (!wreck) return;

    // Collected first: detaching changes the hierarchy being walked.
    std::vector<Ref<SceneObject>> parts;
    collectActive(*wreck, parts);
    for (auto& ref : parts) {
        SceneObject* part = ref.get();
        if (!part) continue;
        part->transform().detach(true);
        // The impulse needs a body to act on, so one is made sure of first; y is drawn from 0 to
        // 10, so no part is pushed down.
        combatlinks::ensureBody(*part);
        const float x = w.random().range(-10.0f, 10.0f);
        const float y = w.random().range(0.0f, 10.0f);
        const float z = w.random().range(-10.0f, 10.0f);
        combatlinks::addImpulse(*part, Vec3(x, y, z));
        // Each part gets its own timer because, once detached, it no longer belongs to the wreck's
        // root.
        w.destroy(*part, kWreckPartLifeTime);
    }
}

void RocketColisionChecker_QVD1::onContact(const Contact& contact) {
    if (contact.other && contact.other->tag() == "TrafficCar") show_damgaecar(contact.other);
}
