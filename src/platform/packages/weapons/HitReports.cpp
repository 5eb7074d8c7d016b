/*
 * Finds a world's hit reports, adding the system on first use.
 */
#include "platform/packages/weapons/HitReports.h"

namespace sb {

HitReports& HitReports::of(World& world) {
    if (HitReports* r = world.system<HitReports>()) return *r;
    return world.addSystem<HitReports>();
}

}  // namespace sb
