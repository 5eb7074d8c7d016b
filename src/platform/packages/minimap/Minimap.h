#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"

namespace sb {

struct UiDrawList;

// A top-down map drawn in the UI rectangle of its own object, centred on `target` and turned
// with its heading (north up when `rotateWithTarget` is off): roads and buildings from the
// objects tagged `roadTag` and `buildingTag` (their footprint from position and scale),
// traffic cars as dots, and the target as an arrow in the middle.
class Minimap : public Behaviour {
  public:
    Ref<SceneObject> target;
    float worldRadius = 120.0f;  // world units from the centre to the rectangle's edge
    bool rotateWithTarget = true;
    std::string roadTag = "Road";
    std::string buildingTag = "Building";
    std::string carTag = "TrafficCar";
    float dotSize = 6.0f;     // pixels
    float arrowSize = 14.0f;  // pixels
    Vec4 backgroundColor{0.1f, 0.12f, 0.1f, 0.75f};
    Vec4 roadColor{0.45f, 0.45f, 0.45f, 1};
    Vec4 buildingColor{0.7f, 0.65f, 0.55f, 1};
    Vec4 carColor{1, 0.2f, 0.2f, 1};
    Vec4 arrowColor{0.2f, 0.6f, 1, 1};

    void setTarget(SceneObject* object) { target.reset(object); }

    // Where a world position lands on the map, in pixels relative to the map's centre
    // (x right, y down); `inside` tells whether it lies within the rectangle.
    Vec2 mapPoint(const Vec3& world, Vec2 halfSize, bool* inside = nullptr) const;

    // Appends the map's triangles for a rectangle of window pixels (top-left, size).
    void draw(UiDrawList& list, Vec2 topLeft, Vec2 size) const;

    void onAfterFrame() override;
};

}  // namespace sb
