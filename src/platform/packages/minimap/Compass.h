#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace sb {

// A compass whose needle (the UI object `needle`, or its own object when unset, so give it an
// object of its own rather than the minimap's) turns with the heading of an object in the
// world: north (world +Z) up when the object faces north.
class Compass : public Behaviour {
  public:
    Ref<SceneObject> headingObject;  // the object the heading follows
    Ref<SceneObject> needle;         // turned about the screen's axis; own object if unset

    // Makes the compass take its heading from `obj`'s transform (null: keeps the last heading).
    void setmapplayer_obj(SceneObject* obj);

    float heading() const { return heading_; }  // degrees, 0 = north, clockwise

    void onAfterFrame() override;

  private:
    float heading_ = 0;
};

}  // namespace sb
