#include "platform/packages/minimap/Compass.h"

#include <cmath>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace sb {

void Compass::setmapplayer_obj(SceneObject* obj) {
    if (obj) headingObject.reset(obj);
}

void Compass::onAfterFrame() {
    if (SceneObject* o = headingObject.get()) {
        // Heading of the object's forward axis on the ground plane: 0 along world +Z (north),
        // 90 along +X (east).
        Vec3 f = o->transform().forward();
        if (f.x * f.x + f.z * f.z > 1e-8f)
            heading_ = math::repeatAngle(std::atan2(f.x, f.z) * math::kRad2Deg);
    }
    // The dial turns against the heading, so north stays where north is.
    SceneObject* n = needle.get() ? needle.get() : &object();
    n->transform().setLocalEulerAngles(Vec3(0, 0, heading_));
}

SB_REFLECT(Compass, Behaviour) {
    r.field("headingObject", &Compass::headingObject)
        .describe("The object whose heading the needle follows");
    r.field("needle", &Compass::needle)
        .describe("The UI object turned (unset: the compass's own object)");
    r.op("setmapplayer_obj", &Compass::setmapplayer_obj)
        .describe("Makes the compass follow the given object's heading (null keeps the last one)");
}

}  // namespace sb
