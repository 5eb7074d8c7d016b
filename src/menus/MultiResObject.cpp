#include "menus/MultiResObject.h"

#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/SpriteRenderer.h"

using namespace sb;

SB_REFLECT(MultiResObject, sb::Behaviour) {
    r.field("MultiresPosition", &MultiResObject::MultiresPosition);
    r.field("MultiresScale", &MultiResObject::MultiresScale);
    r.field("camera", &MultiResObject::camera);
    r.field("DefaultScreenWidth", &MultiResObject::DefaultScreenWidth);
    r.field("DefaultScreenHeight", &MultiResObject::DefaultScreenHeight);
    r.field("isBackground", &MultiResObject::isBackground);
    r.op("ResizeSpriteToScreen", &MultiResObject::ResizeSpriteToScreen);
}

Camera* MultiResObject::viewCamera() {
    if (!camera) camera = Camera::main(world());
    return camera.get();
}

void MultiResObject::onStart() {
    viewCamera();
    if (isBackground && component<SpriteRenderer>()) {
        ResizeSpriteToScreen();
        return;
    }
    const Vec2 screen = Input::of(world()).screenSize();
    // A zero-sized screen or layout would give no usable factor: leave the object as laid out.
    if (screen.x <= 0 || screen.y <= 0 || DefaultScreenWidth <= 0 || DefaultScreenHeight <= 0)
        return;
    const float f = DefaultScreenHeight / DefaultScreenWidth * screen.x / screen.y;
    Transform& t = transform();
    if (MultiresScale) {
        Vec3 s = t.localScale();
        s.x *= f;
        t.setLocalScale(s);
    }
    if (MultiresPosition) {
        Vec3 p = t.localPosition();
        p.x *= f;
        t.setLocalPosition(p);
    }
}

void MultiResObject::ResizeSpriteToScreen() {
    SpriteRenderer* sprite = component<SpriteRenderer>();
    Camera* cam = viewCamera();
    if (!sprite) return;
    Transform& t = transform();
    t.setLocalScale(Vec3(1, 1, 1));
    const Vec2 screen = Input::of(world()).screenSize();
    const Vec3 size = sprite->bounds().size;
    // Without a camera, a screen or a sprite of some size there is no view to cover: the
    // sprite keeps its natural size.
    if (!cam || screen.y <= 0 || size.x <= 0 || size.y <= 0) return;
    const float h = 2.0f * cam->orthographicSize;
    const float w = h / screen.y * screen.x;
    t.setLocalScale(Vec3(w / size.x, h / size.y, 1));
}
