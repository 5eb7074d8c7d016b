/*
 * Draws a top-down map out of UI pictures. onStart() builds the masked "map" object, the layer
 * with one picture per road or building, and the arrow. After each frame onAfterFrame() works out
 * a single View (centre, rotation, scale) and uses it for everything else: it moves the layer as a
 * whole, switches shapes on or off, then places the car dots and the arrow. project() turns world
 * positions into map positions for shapes, cars and mapPoint() alike, and its rotation has to
 * agree with the one given to the layer.
 */
#include "platform/packages/minimap/Minimap.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/UiRect.h"

namespace sb {

namespace {

// Heading of a transform's forward axis on the ground, degrees clockwise from +Z.
float headingOf(const Transform& t) {
    Vec3 f = t.forward();
    // A forward axis pointing straight up or down has no direction on the ground, so it counts as
    // north.
    if (f.x * f.x + f.z * f.z < 1e-8f) return 0;
    // The arguments are x first, then z, which makes +Z 0 degrees and +X 90.
    return std::atan2(f.x, f.z) * math::kRad2Deg;
}

}  // namespace

// Without a UiRect the map behaves as if it were 100 by 100 pixels.
Vec2 Minimap::halfSize() const {
    const UiRect* rect = component<UiRect>();
    return rect ? rect->size * 0.5f : Vec2(50);
}

// The shorter side decides: a half size of (100, 60) with worldRadius 120 gives 0.5 pixels per
// unit, and the longer side shows more of the world. A radius of 0 or less gives 0, which puts
// every point at the centre.
float Minimap::scale() const {
    Vec2 h = halfSize();
    return worldRadius > 0 ? std::min(h.x, h.y) / worldRadius : 0.0f;
}

float Minimap::mapRotation() const {
    SceneObject* t = target.get();
    return t && rotateWithTarget ? headingOf(t->transform()) : 0.0f;
}

Minimap::View Minimap::view() const {
    View v;
    SceneObject* t = target.get();
    v.centre = t ? t->transform().position() : Vec3(0);
    v.rotation = mapRotation();
    const float r = v.rotation * math::kDeg2Rad;
    v.cos = std::cos(r);
    v.sin = std::sin(r);
    v.half = halfSize();
    // Same formula as scale(), on the half size already fetched; the two must stay in step or
    // scale() will disagree with what is drawn.
    v.scale = worldRadius > 0 ? std::min(v.half.x, v.half.y) / worldRadius : 0.0f;
    return v;
}

Vec2 Minimap::project(const View& v, const Vec3& world, bool* inside) {
    // World X runs along the map's x and world Z along its y; height is dropped.
    Vec2 offset(world.x - v.centre.x, world.z - v.centre.z);
    Vec2 p =
        Vec2(offset.x * v.cos - offset.y * v.sin, offset.x * v.sin + offset.y * v.cos) * v.scale;
    // Points exactly on the edge count as inside. The test is for the point alone, without the
    // size of the picture drawn there.
    if (inside) *inside = std::fabs(p.x) <= v.half.x && std::fabs(p.y) <= v.half.y;
    return p;
}

// Builds a fresh View on each call, so code placing many points in one frame is better served by
// one View and project().
Vec2 Minimap::mapPoint(const Vec3& world, bool* inside) const {
    return project(view(), world, inside);
}

// Without a parent the picture goes under "map", or under the map's own object while "map" does
// not exist yet. Its real size comes later, from layOut() or onAfterFrame().
SceneObject& Minimap::makePicture(const char* name, Vec4 color, SceneObject* parent) {
    if (!parent) parent = content_.get();
    SceneObject& o = world().createObject(name, parent ? &parent->transform() : &transform());
    auto& rect = o.add<UiRect>();
    rect.place(Vec2(0.5f), Vec2(0), Vec2(1));
    auto& img = o.add<Image>();
    img.color = color;
    // Keeps the pictures from catching presses meant for the UI around them.
    img.raycastTarget = false;
    return o;
}

void Minimap::collectShapes() {
    shapes_.clear();
    SceneObject* layer = layer_.get();
    auto add = [&](const std::string& tag, Vec4 color) {
        // An empty tag switches that kind of shape off.
        if (tag.empty() || !layer) return;
        for (SceneObject* o : world().findAllWithTag(tag)) {
            Item item;
            item.source.reset(o);
            item.picture.reset(&makePicture("shape", color, layer));
            shapes_.push_back(item);
        }
    };
    // Roads go first so that buildings are drawn over them.
    add(roadTag, roadColor);
    add(buildingTag, buildingColor);
}

void Minimap::onStart() {
    SceneObject& content = world().createObject("map", &transform());
    content.add<UiRect>().stretch();
    // Roads and buildings reaching over the edge are cut off there, not shown whole.
    content.add<RectMask>();
    // Has to be set before makePicture() makes the arrow, which takes content_ as its default
    // parent.
    content_.reset(&content);
    // The layer is a point at the map's centre; its pictures sit on it in map units.
    SceneObject& layer = world().createObject("layer", &content.transform());
    layer.add<UiRect>().place(Vec2(0.5f), Vec2(0), Vec2(0));
    layer_.reset(&layer);
    collectShapes();
    // The arrow goes last so that it is drawn on top.
    SceneObject& a = makePicture("arrow", arrowColor);
    // Moved out of "map" to the map's own object, where the mask does not cut it.
    a.transform().setParent(&transform(), false);
    arrow_.reset(&a);
}

// The caller must have checked that the picture still exists, since it is dereferenced at once.
void Minimap::layOut(Item& item, const Transform& t, float s) {
    SceneObject& pic = *item.picture.get();
    item.laidOut = true;
    item.centre = t.position();
    const Vec3 sc = t.lossyScale();
    // The source's scale is read as its size in world units. The one-pixel minimum keeps thin
    // shapes visible: at 0.5 pixels per unit a 1 by 40 road becomes 1 by 20, not 0.5 by 20.
    const Vec2 size(std::max(1.0f, std::fabs(sc.x) * s), std::max(1.0f, std::fabs(sc.z) * s));
    // Half the diagonal bounds the picture at any rotation: a 30 by 40 picture reaches 25 pixels.
    item.reach = 0.5f * std::sqrt(size.x * size.x + size.y * size.y);
    if (auto* rect = pic.component<UiRect>()) rect->size = size;
    // On the layer, north is up and the world's origin at the layer's point.
    pic.transform().setLocalPositionAndRotation(Vec3(item.centre.x * s, item.centre.z * s, 0),
                                                math::euler(Vec3(0, 0, -headingOf(t))));
}

void Minimap::onAfterFrame() {
    if (!content_) return;
    const View v = view();
    const float s = v.scale;
    // layerScale_ starts at -1, which differs from the first real scale and so forces the first
    // layout.
    const bool relayout = s != layerScale_;
    layerScale_ = s;
    if (SceneObject* layer = layer_.get()) {
        // The whole layer turns with the map about its centre: the target's place on the
        // layer goes to the middle of the rectangle.
        const Vec3 c = v.centre * s;
        // The target's rotated place on the layer, negated. Unrotated, at 0.5 pixels per unit, a
        // target at x = 100 sits at 50 on the layer, so the layer goes to -50.
        const Vec3 at(-(c.x * v.cos - c.z * v.sin), -(c.x * v.sin + c.z * v.cos), 0);
        const Quat turn = math::euler(Vec3(0, 0, v.rotation));
        Transform& lt = layer->transform();
        // While the target stands still the transform is not written at all.
        if (lt.localPosition() != at || lt.localRotation() != turn)
            lt.setLocalPositionAndRotation(at, turn);
    }
    // Which sources are still there is looked at again only after objects came, went or
    // were switched on or off somewhere.
    const uint64_t stamp = world().activationStamp();
    const bool recheck = relayout || stamp != activationStamp_;
    visibleShapes_ = 0;
    for (Item& item : shapes_) {
        // Cleared for absent sources too, so one that is switched off during a scale change is
        // laid out in the new scale when it returns.
        if (relayout) item.laidOut = false;
        if (recheck) {
            SceneObject* src = item.source.get();
            item.present = item.picture.get() && src && src->activeInTree();
            if (item.present && (relayout || !item.laidOut)) layOut(item, src->transform(), s);
        }
        bool shown = false;
        if (item.present) {
            // A shape counts as on the map while any part of it may reach into the rectangle.
            const Vec2 p = project(v, item.centre, nullptr);
            // With a half width of 60 and a reach of 25, a shape stays on until its centre is 85
            // pixels out. The test may keep a picture slightly too long, never too short, and the
            // mask cuts the rest.
            shown =
                std::fabs(p.x) <= v.half.x + item.reach && std::fabs(p.y) <= v.half.y + item.reach;
        }
        if (shown != item.shown) {
            item.shown = shown;
            if (SceneObject* pic = item.picture.get()) pic->setActive(shown);
        }
        visibleShapes_ += shown;
    }

    // These are plain pointers, refilled each frame; they must not be used in a later one, when a
    // car may be gone.
    std::vector<SceneObject*>& cars = cars_;
    if (carTag.empty()) {
        cars.clear();
    } else {
        world().findAllWithTag(carTag, cars);
    }
    // The pool of dots grows to the largest number of cars seen and is then reused. A dot belongs
    // to a place in the list, not to a particular car.
    while (dots_.size() < cars.size())
        dots_.emplace_back(&makePicture("car", carColor));
    visibleCars_ = 0;
    for (size_t i = 0; i < dots_.size(); ++i) {
        SceneObject* dot = dots_[i].get();
        if (!dot) continue;
        // Dots beyond this frame's cars are hidden and kept for later.
        if (i >= cars.size()) {
            if (dot->activeSelf()) dot->setActive(false);
            continue;
        }
        bool inside = false;
        Vec2 p = project(v, cars[i]->transform().position(), &inside);
        if (dot->activeSelf() != inside) dot->setActive(inside);
        if (!inside) continue;
        ++visibleCars_;
        if (auto* rect = dot->component<UiRect>()) rect->size = Vec2(dotSize);
        dot->transform().setLocalPosition(Vec3(p, 0));
    }

    if (SceneObject* a = arrow_.get()) {
        SceneObject* t = target.get();
        if (a->activeSelf() != (t != nullptr)) a->setActive(t != nullptr);
        if (t) {
            if (auto* rect = a->component<UiRect>()) rect->size = Vec2(arrowSize * 0.6f, arrowSize);
            a->transform().setLocalPosition(Vec3(0));
            // With the map turning along, the two angles cancel and the arrow points up. With
            // north up and a heading of 90 this gives -90, a clockwise turn to point right.
            a->transform().setLocalEulerAngles(Vec3(0, 0, v.rotation - headingOf(t->transform())));
        }
    }
    // The map's own pictures coming and going are no reason to look at the sources again.
    activationStamp_ = world().activationStamp();
}

// Sizes are read again each frame and show at once; the colours and the road and building tags are
// used when the pictures are made, so later changes leave existing pictures as they are.
SB_REFLECT(Minimap, Behaviour) {
    r.field("target", &Minimap::target)
        .describe("The object the map is centred on (the current form)");
    r.field("worldRadius", &Minimap::worldRadius)
        .describe("Metres of the world from the map's centre to its nearer edge");
    r.field("rotateWithTarget", &Minimap::rotateWithTarget)
        .describe("Turn the map so the target's heading points up (off: north up)");
    r.field("roadTag", &Minimap::roadTag).describe("Tag of the objects drawn as roads");
    r.field("buildingTag", &Minimap::buildingTag).describe("Tag of the objects drawn as buildings");
    r.field("carTag", &Minimap::carTag).describe("Tag of the objects drawn as car dots");
    r.field("dotSize", &Minimap::dotSize).describe("Size of a car dot, in reference pixels");
    r.field("arrowSize", &Minimap::arrowSize)
        .describe("Size of the target's arrow, in reference pixels");
    r.field("roadColor", &Minimap::roadColor).describe("Colour of the roads");
    r.field("buildingColor", &Minimap::buildingColor).describe("Colour of the buildings");
    r.field("carColor", &Minimap::carColor).describe("Colour of the car dots");
    r.field("arrowColor", &Minimap::arrowColor).describe("Colour of the target's arrow");
    r.op("setTarget", &Minimap::setTarget)
        .describe("Centres the map on the given object from now on");
}

}  // namespace sb
