/*
 * Adapts one object to the screen's shape when it starts. A background that has a sprite goes
 * through ResizeSpriteToScreen, which sets the scale outright from the camera's view; any other
 * object has its x scale and x position multiplied by one factor, each behind its own switch. The
 * height is left alone in that second case.
 */
#include "menus/MultiResObject.h"

#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/SpriteRenderer.h"

using namespace sb;

SB_REFLECT(MultiResObject, sb::Behaviour) {
    r.field("MultiresPosition", &MultiResObject::MultiresPosition)
        .describe("Widen the position along x with the screen");
    r.field("MultiresScale", &MultiResObject::MultiresScale)
        .describe("Widen the scale along x with the screen");
    r.field("camera", &MultiResObject::camera)
        .describe("The orthographic camera whose view a background covers");
    r.field("DefaultScreenWidth", &MultiResObject::DefaultScreenWidth)
        .describe("Width of the screen the layout was made for, in pixels");
    r.field("DefaultScreenHeight", &MultiResObject::DefaultScreenHeight)
        .describe("Height of the screen the layout was made for, in pixels");
    r.field("isBackground", &MultiResObject::isBackground)
        .describe("The sprite is a background: stretched over the camera's whole view");
    r.op("ResizeSpriteToScreen", &MultiResObject::ResizeSpriteToScreen)
        .describe("Stretches the sprite over the camera's view now");
}

Camera* MultiResObject::viewCamera() {
    // A camera set in the scene wins; the main camera is looked up only while the field is empty.
    // The result can still be null, which ResizeSpriteToScreen checks for.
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
    // Screen aspect divided by layout aspect: at 1920 x 1080 an 800 x 480 layout gives 0.6 * 1.778
    // = 1.067, so an x of 300 becomes 320. The factor multiplies the current values, so applying
    // it twice would widen twice.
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
    // Back to scale 1 before measuring, so an earlier stretch does not count in the size and a
    // repeated call gives the same fit.
    t.setLocalScale(Vec3(1, 1, 1));
    const Vec2 screen = Input::of(world()).screenSize();
    const Vec3 size = sprite->bounds().size;
    // Without a camera, a screen or a sprite of some size there is no view to cover: the
    // sprite keeps its natural size.
    if (!cam || screen.y <= 0 || size.x <= 0 || size.y <= 0) return;
    // orthographicSize is half the view's height: with 5 on a 1920 x 1080 screen the view is 10
    // high and 17.78 wide, and a sprite of 8 x 5 gets the scale 2.22 by 2.
    const float h = 2.0f * cam->orthographicSize;
    const float w = h / screen.y * screen.x;
    t.setLocalScale(Vec3(w / size.x, h / size.y, 1));
}
