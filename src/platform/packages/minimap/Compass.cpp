#include "platform/packages/minimap/Compass.h"

#include "platform/core/Reflection.h"

namespace sb {

void Compass::setmapplayer_obj(SceneObject* obj) {
    headingObject.reset(obj);
}
void Compass::onAfterFrame() {}

SB_REFLECT(Compass, Behaviour) {}

}  // namespace sb
