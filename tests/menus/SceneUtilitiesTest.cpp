// Scene utilities: placing a template where an object stands, and fitting sprites laid out
// for 800 x 480 to the screen.
#include <gtest/gtest.h>

#include "menus/FlowFixture.h"
#include "menus/MultiResObject.h"
#include "menus/env.h"
#include "platform/content/Prefab.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteRenderer.h"

namespace {

using sb::Vec3;

// Checks two components that adjust a scene at run time: one places a copy of a prefab where its
// own object stands, the other scales and shifts sprites to suit the screen's shape. The tests
// fill in a component's fields, run one or more frames and then read the resulting transforms. The
// fields must be set before the first frame, since that is when the work is done. The sprite tests
// share a fixture with a tagged orthographic camera, whose view decides how large a background
// becomes.
TEST(Env, PlacesOneCopyOfItsTemplateAtItsOwnPoseOnce) {
    FlowFixture flow;
    sb::SceneObject& spot = flow.tw.object("spot");
    spot.transform().setPosition(Vec3(3, 0, -2));
    spot.transform().setEulerAngles(Vec3(0, 90, 0));
    auto& e = spot.add<env>();
    std::string error;
    e.enver = {"prefabs/marker.json", sb::Assets::load<sb::Prefab>("prefabs/marker.json", error)};
    ASSERT_TRUE(e.enver) << error;
    // Several frames, so that a component placing a copy on every frame would leave three of them
    // and fail the count below.
    flow.tw.frames(3);
    std::vector<sb::SceneObject*> copies;
    flow.tw->forEachObject([&](sb::SceneObject& o) {
        if (o.name() == "scenery") copies.push_back(&o);
        return true;
    });
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NEAR(sb::math::length(copies[0]->transform().position() - Vec3(3, 0, -2)), 0, 1e-5);
    EXPECT_NEAR(copies[0]->transform().eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(copies[0]->transform().parent(), nullptr);  // not below the spot
}

TEST(Env, WithoutATemplateItPlacesNothing) {
    sb::test::TestWorld tw;
    tw.add<env>("spot");
    // Counted before the first frame, so anything the component placed would show as a difference.
    const size_t before = tw->objectCount();
    tw.frames(2);
    EXPECT_EQ(tw->objectCount(), before);
}

// The camera is created from the world in its initializer, so it must stay declared below it.
struct MultiRes : ::testing::Test {
    sb::test::TestWorld tw;
    sb::Camera& camera = tw.add<sb::Camera>("Main Camera");
    void SetUp() override {
        // The tag is how a component with no camera set finds this one.
        camera.object().setTag("MainCamera");
        camera.orthographic = true;
        // Half the height of the view in world units: 5 gives a view 10 units high.
        camera.orthographicSize = 5;
    }
    void screen(int w, int h) { sb::Input::of(tw.world()).setScreenSize(w, h); }
    // Makes an opaque white sprite with four bytes per pixel. A width or height of 0 leaves the
    // renderer without a sprite, which one test needs. At 100 pixels per unit, 400 x 200 pixels
    // measure 4 x 2 units.
    sb::SceneObject& sprite(const char* name, int px, int py) {
        sb::SceneObject& o = tw.object(name);
        auto& r = o.add<sb::SpriteRenderer>();
        if (px > 0 && py > 0) {
            std::string error;
            r.sprite = {"test",
                        sb::Sprite::fromPixels(
                            px, py, std::vector<uint8_t>(size_t(px) * size_t(py) * 4, 255), error)};
        }
        r.pixelsPerUnit = 100;
        return o;
    }
};

TEST_F(MultiRes, WidensScaleAndPositionByTheScreensShape) {
    // At 1600 x 480 the factor is 0.6 * 1600 / 480 = 2, so scale 2 becomes 4 and position 3
    // becomes 6. At 640 x 480 it is 0.8, giving 1.6 and 2.4, and at 800 x 480 it is 1. The two
    // flags switch scale and position separately, and y keeps its value.
    struct Case {
        int w, h;
        bool scale, position;
        float scaleX, posX;
    };
    // f = 480 / 800 x width / height.
    for (const Case& c : {Case{800, 480, true, true, 2, 3}, Case{1600, 480, true, true, 4, 6},
                          Case{1600, 480, false, true, 2, 6}, Case{1600, 480, true, false, 4, 3},
                          Case{640, 480, true, true, 1.6f, 2.4f}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        screen(c.w, c.h);
        sb::SceneObject& o = tw.object("logo");
        o.transform().setLocalScale(Vec3(2, 3, 1));
        o.transform().setLocalPosition(Vec3(3, 1, 0));
        auto& fit = o.add<MultiResObject>();
        fit.MultiresScale = c.scale;
        fit.MultiresPosition = c.position;
        tw.frame();
        EXPECT_NEAR(o.transform().localScale().x, c.scaleX, 1e-4);
        EXPECT_NEAR(o.transform().localScale().y, 3, 1e-6);
        EXPECT_NEAR(o.transform().localPosition().x, c.posX, 1e-4);
        EXPECT_NEAR(o.transform().localPosition().y, 1, 1e-6);
        EXPECT_EQ(fit.camera.get(), &camera);  // unset: the main camera
    }
}

TEST_F(MultiRes, ABackgroundCoversTheCamerasView) {
    screen(1200, 600);
    sb::SceneObject& back = sprite("background", 400, 200);  // 4 x 2 units
    // The old scale must not enter the result: x becomes 20 / 4 = 5, y becomes 10 / 2 = 5 and z
    // becomes 1.
    back.transform().setLocalScale(Vec3(7, 7, 7));
    back.transform().setLocalPosition(Vec3(3, 0, 0));
    auto& fit = back.add<MultiResObject>();
    fit.isBackground = true;
    tw.frame();
    // View: 10 units high, 20 wide; nothing else is touched.
    EXPECT_NEAR(back.transform().localScale().x, 20.0f / 4, 1e-4);
    EXPECT_NEAR(back.transform().localScale().y, 10.0f / 2, 1e-4);
    EXPECT_EQ(back.transform().localScale().z, 1);
    EXPECT_EQ(back.transform().localPosition().x, 3);
}

TEST_F(MultiRes, WhatCannotBeFittedIsLeftAsLaidOut) {
    // A background flag without a sprite renderer falls back to the widening.
    screen(1600, 480);
    sb::SceneObject& plain = tw.object("plain");
    plain.add<MultiResObject>().isBackground = true;
    // A sprite renderer without a sprite: natural size, not infinity.
    sb::SceneObject& empty = sprite("empty", 0, 0);
    empty.transform().setLocalScale(Vec3(5, 5, 5));
    empty.add<MultiResObject>().isBackground = true;
    // A layout of no size gives no factor.
    sb::SceneObject& odd = tw.object("odd");
    // The layout width is a divisor in the factor, so 0 would make the scale infinite. The object
    // keeps its 2 instead.
    odd.transform().setLocalScale(Vec3(2, 2, 2));
    odd.add<MultiResObject>().DefaultScreenWidth = 0;
    tw.frame();
    // Scale 1 times the factor of 2 at 1600 x 480, the same widening as for an object that is no
    // background.
    EXPECT_NEAR(plain.transform().localScale().x, 2, 1e-4);
    EXPECT_EQ(empty.transform().localScale(), Vec3(1, 1, 1));
    EXPECT_EQ(odd.transform().localScale(), Vec3(2, 2, 2));
}

}  // namespace
