#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"

namespace sb {

// A top-down map in the UI rectangle of its own object, centred on `target` and, when
// `rotateWithTarget` is on, turned so that the target's heading points up (north up
// otherwise). It shows roads and buildings (the objects tagged `roadTag` and `buildingTag`
// when the map first runs, as rectangles of their ground footprint: position, X/Z scale and
// heading), traffic cars (tagged `carTag`, looked up every frame) as dots and the target as an
// arrow in the middle. The map is made of UI pictures below its object, kept up to date after
// each frame's work, in a child object ("map") that fills the rectangle and masks it: parts
// of shapes outside the rectangle are cut off. The arrow is not masked.
//
// Roads and buildings stand still, so their pictures are laid out once on a layer of their
// own ("layer", below "map") in the map's scale when the map first runs (and again if its
// scale changes), and each frame only the layer is moved and turned as a whole; a picture is
// shown or hidden only as its footprint comes onto the map or leaves it, or its source is
// destroyed or switched off.
class Minimap : public Behaviour {
  public:
    Ref<SceneObject> target;
    float worldRadius = 120.0f;  // world units from the centre to the nearer edge
    bool rotateWithTarget = true;
    std::string roadTag = "Road";
    std::string buildingTag = "Building";
    std::string carTag = "TrafficCar";
    float dotSize = 6.0f;     // reference pixels
    float arrowSize = 14.0f;  // reference pixels
    Vec4 roadColor{0.45f, 0.45f, 0.45f, 1};
    Vec4 buildingColor{0.7f, 0.65f, 0.55f, 1};
    Vec4 carColor{1, 0.2f, 0.2f, 1};
    Vec4 arrowColor{0.2f, 0.6f, 1, 1};

    void setTarget(SceneObject* object) { target.reset(object); }

    // Where a world position lands on the map: reference pixels from the map's centre, x right
    // and y up; `inside` tells whether it lies within the rectangle.
    Vec2 mapPoint(const Vec3& world, bool* inside = nullptr) const;
    // Reference pixels per world unit.
    float scale() const;
    // Degrees the map is turned anticlockwise (the target's heading while rotating with it).
    float mapRotation() const;

    // The pictures shown this frame, for checks: cars, and roads plus buildings.
    int visibleCars() const { return visibleCars_; }
    int visibleShapes() const { return visibleShapes_; }
    SceneObject* arrow() const { return arrow_.get(); }

    void onStart() override;
    void onAfterFrame() override;

  private:
    struct Item {
        Ref<SceneObject> source;
        Ref<SceneObject> picture;
        Vec3 centre{0};        // the source's position, world units
        float reach = 0;       // half the picture's diagonal, reference pixels
        bool present = false;  // the source exists and is active
        bool laidOut = false;  // its picture is in place on the layer
        bool shown = true;     // the picture's active flag as this map set it
    };
    // What every point of one frame's map shares: worked out once per frame, not per shape.
    struct View {
        Vec3 centre{0};
        float rotation = 0;  // degrees
        float cos = 1, sin = 0;
        float scale = 0;
        Vec2 half{50};
    };
    View view() const;
    static Vec2 project(const View& v, const Vec3& world, bool* inside);
    Vec2 halfSize() const;
    SceneObject& makePicture(const char* name, Vec4 color, SceneObject* parent = nullptr);
    void collectShapes();
    // Lays a shape's picture out on the layer for its source's footprint.
    void layOut(Item& item, const Transform& source, float scale);

    Ref<SceneObject> content_;
    Ref<SceneObject> layer_;                   // the roads and buildings, laid out once
    float layerScale_ = -1;                    // the scale the layer was laid out in
    uint64_t activationStamp_ = ~uint64_t{0};  // the world's, when the sources were last seen
    Ref<SceneObject> arrow_;
    std::vector<Item> shapes_;
    std::vector<Ref<SceneObject>> dots_;
    std::vector<SceneObject*> cars_;  // this frame's cars, kept to spare an allocation a frame
    int visibleCars_ = 0;
    int visibleShapes_ = 0;
};

}  // namespace sb
