// The HUD's hit marker: a shot of the player's that lands shows the marker over the spot and
// makes what it hit glow for a moment; a kill shows the kill colour.
#include <gtest/gtest.h>

#include <vector>

#include "combat/HitMarker.h"
#include "platform/input/Input.h"
#include "platform/packages/weapons/ContactDamage.h"
#include "platform/packages/weapons/DamageReceiver.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "support/TestWorld.h"

using namespace sb;

namespace {

// Damage arrives through the DamageReceiver interface, and hp at or below zero switches the whole
// object off. From 100, a shot of 20 leaves 80 and the car standing, while 200 leaves -100 and
// counts as a kill.
struct Target : Behaviour, DamageReceiver {
    int hp = 100;
    void ApplyDamage(int damage) override {
        hp -= damage;
        if (hp <= 0) object().setActive(false);
    }
};

// Members are initialised in the order they are declared, so tw must stay first and each parent
// must come before the children that name it.
struct HitScene {
    test::TestWorld tw;
    SceneObject& cam = tw.object("Main Camera");
    SceneObject& canvas = tw.object("Canvas");
    SceneObject& hud = tw.object("HitMarker", &canvas);
    SceneObject& mark = tw.object("Mark", &hud);
    HitMarker* marker = nullptr;
    SceneObject& car = tw.object("car");
    SceneObject& paint = tw.object("paint", &car);
    Target* target = nullptr;

    HitScene() {
        Input::of(tw.world()).setScreenSize(800, 480);
        PhysicsWorld::of(tw.world()).setGravity(Vec3(0));
        cam.setTag("MainCamera");
        cam.add<Camera>();
        canvas.add<Canvas>();
        hud.add<UiRect>().stretch();
        mark.add<UiRect>().place(Vec2(0.5f), Vec2(0), Vec2(40));
        mark.add<Image>().raycastTarget = false;
        marker = &hud.add<HitMarker>();
        marker->mark = &mark;
        car.transform().setPosition({4, 0, 30});
        car.add<BoxCollider>();
        target = &car.add<Target>();
        auto& r = paint.add<MeshRenderer>();
        // The paint has a faint glow of its own, so the tests can tell a restored emission from
        // one merely reset to black. The renderer sits on a child while the Target is on the car,
        // so the flash has to reach down the hierarchy.
        r.materials = {Material{{1, 0, 0, 1}, {0.1f, 0, 0}}};
        tw.frame();
    }
    // A projectile of the player's flying at the car.
    void shoot(int damage) {
        SceneObject& p = tw.object("bullet");
        p.transform().setPosition({4, 0, 20});
        p.add<SphereCollider>().setRadius(0.2f);
        auto& body = p.add<RigidBody>();
        body.setUseGravity(false);
        // The bullet starts 10 units short of the car's centre at 40 units a second, so it lands
        // in about a quarter of a second, well inside the limit of untilShown.
        body.setVelocity({0, 0, 40});
        auto& d = p.add<ContactDamage>();
        d.Damage = damage;
        d.ReportHits = true;
    }
    // Frames until the marker shows (at most a second).
    bool untilShown() {
        // Stopping at the first frame with time left on the marker lets the caller inspect it
        // before it fades.
        for (int i = 0; i < 60; ++i) {
            tw.frame();
            if (marker->markLeft() > 0) return true;
        }
        return false;
    }
    Vec3 emission() const { return paint.component<MeshRenderer>()->materials[0].emission; }
};

TEST(HitMarker, AShotThatLandsShowsTheMarkerOverTheSpotAndFlashesTheTarget) {
    HitScene s;
    EXPECT_FALSE(s.mark.activeSelf()) << "nothing before a hit";
    s.shoot(20);
    ASSERT_TRUE(s.untilShown());
    EXPECT_TRUE(s.mark.activeSelf());
    EXPECT_EQ(s.mark.component<Image>()->color, s.marker->hitColor);
    // The car is right of the middle of the screen: so is the marker.
    EXPECT_GT(s.mark.transform().localPosition().x, 10);
    EXPECT_TRUE(s.marker->flashing(s.car));
    EXPECT_GT(s.emission().x, 0.5f) << "the car glows";

    s.tw.seconds(0.5);
    EXPECT_FALSE(s.mark.activeSelf()) << "gone after a moment";
    EXPECT_FALSE(s.marker->flashing(s.car));
    EXPECT_EQ(s.emission(), Vec3(0.1f, 0, 0)) << "its own glow back";
}

TEST(HitMarker, AKillShowsTheKillColourLarger) {
    HitScene s;
    s.shoot(200);
    ASSERT_TRUE(s.untilShown());
    EXPECT_FALSE(s.car.activeSelf());
    EXPECT_EQ(s.mark.component<Image>()->color, s.marker->killColor);
    EXPECT_NEAR(s.mark.transform().localScale().x, s.marker->killScale, 1e-5f);
}

TEST(HitMarker, HidingTheHudEndsMarkerAndFlash) {
    HitScene s;
    s.shoot(20);
    ASSERT_TRUE(s.untilShown());
    // No frame runs between this and the checks, so switching the HUD off must itself hide the
    // mark and give the emission back.
    s.hud.setActive(false);
    EXPECT_FALSE(s.mark.activeSelf());
    EXPECT_EQ(s.emission(), Vec3(0.1f, 0, 0));
    // A target that goes while it glows leaves nothing dangling.
    s.hud.setActive(true);
    // The first shot left the car at 80, so this one leaves 60 and the car is still active when it
    // is destroyed.
    s.shoot(20);
    ASSERT_TRUE(s.untilShown());
    // The car goes in the middle of its flash, and the half second that follows carries the marker
    // past the moment when it would restore the glow.
    s.tw->destroy(s.car);
    s.tw.seconds(0.5);
    EXPECT_FALSE(s.mark.activeSelf());
}

}  // namespace
