// Police lights, the compass, the projectile movers and AI aiming.
#include <gtest/gtest.h>

#include <vector>

#include "platform/packages/minimap/Compass.h"
#include "platform/packages/vehicles/PoliceLights.h"
#include "platform/packages/weapons/AIAiming.h"
#include "platform/packages/weapons/BulletMover.h"
#include "platform/packages/weapons/MissileMover.h"
#include "platform/packages/weapons/WeaponUser.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

// Drives small gameplay components in a test world and checks what they leave in the scene: lights
// switched by a timer, a compass heading and its needle, movers flying the way their transform
// faces, and an aiming component that turns its object and calls LaunchWeapon on a WeaponUser
// beside it. Each test builds its own TestWorld, whose argument is the frame length in seconds, so
// frame() and seconds() decide how much time the components see. Target and display objects are
// wired by hand through reset() or a setter before the frames that use them.
TEST(PoliceLights, AlternateWhileActiveAndGoDarkWhenNot) {
    test::TestWorld tw(0.05f);
    SceneObject& red = tw.object("red");
    SceneObject& blue = tw.object("blue");
    auto& lights = tw.add<PoliceLights>("bike");
    lights.redLight.reset(&red);
    lights.blueLight.reset(&blue);
    lights.interval = 0.25f;
    tw.frame();
    EXPECT_FALSE(red.activeSelf());
    EXPECT_FALSE(blue.activeSelf());
    lights.active = true;
    tw.frame();
    EXPECT_TRUE(red.activeSelf());
    EXPECT_FALSE(blue.activeSelf());
    tw.seconds(0.25);
    EXPECT_FALSE(red.activeSelf());
    EXPECT_TRUE(blue.activeSelf());
    tw.seconds(0.25);
    EXPECT_TRUE(red.activeSelf());
    lights.active = false;
    tw.frame();
    EXPECT_FALSE(red.activeSelf());
    EXPECT_FALSE(blue.activeSelf());
}

TEST(Compass, HeadingFollowsTheObjectGivenToIt) {
    test::TestWorld tw;
    SceneObject& robot = tw.object("robot");
    SceneObject& car = tw.object("car");
    car.transform().setEulerAngles({0, 90, 0});
    SceneObject& dial = tw.object("dial");
    auto& compass = tw.add<Compass>("compass");
    compass.needle.reset(&dial);
    compass.setmapplayer_obj(&robot);
    tw.frame();
    EXPECT_NEAR(compass.heading(), 0, 1e-3f);
    compass.setmapplayer_obj(&car);
    tw.frame();
    EXPECT_NEAR(compass.heading(), 90, 1e-3f);
    // The needle turns about its local z axis by the same angle as the heading.
    EXPECT_NEAR(math::eulerAngles(dial.transform().localRotation()).z, 90, 1e-3f);
    car.transform().setEulerAngles({0, -45, 0});
    tw.frame();
    // Headings run from 0 up to 360, so a yaw of -45 is read as 315.
    EXPECT_NEAR(compass.heading(), 315, 1e-3f);
    compass.setmapplayer_obj(nullptr);  // keeps following the last one
    tw.frame();
    EXPECT_EQ(compass.headingObject.get(), &car);
    tw->destroy(car);
    tw.frames(2);
    EXPECT_NEAR(compass.heading(), 315, 1e-3f) << "a destroyed object leaves the last heading";
}

TEST(BulletMover, FliesStraightAndRemovesItselfAfterItsLifetime) {
    test::TestWorld tw(0.1f);
    auto& b = tw.add<BulletMover>("bullet");
    b.transform().setEulerAngles({0, 90, 0});  // along +X
    b.Speed = 10;
    b.LifeTime = 1;
    // The Ref turns false once the bullet is destroyed; the plain reference b must not be used
    // after that.
    Ref<SceneObject> obj(&b.object());
    tw.seconds(0.5);
    // 10 units per second for 0.5 s gives x = 5. A frame covers 1 unit, so being one frame off
    // already exceeds the tolerance of 0.6.
    EXPECT_NEAR(b.transform().position().x, 5, 0.6f);
    EXPECT_NEAR(b.transform().position().z, 0, 1e-3f);
    tw.seconds(0.6);
    EXPECT_FALSE(obj);
}

TEST(MissileMover, SteersToItsTargetAndFliesStraightWithout) {
    test::TestWorld tw(0.05f);
    SceneObject& target = tw.object("target");
    target.transform().setPosition({40, 0, 40});
    auto& m = tw.add<MissileMover>("missile");  // launched along +Z
    m.Target.reset(&target);
    m.TurnSpeed = 180;
    auto& dumb = tw.add<MissileMover>("dumb");
    // The smallest distance over 80 frames (4 s) is kept because the missile may fly on past its
    // target, which makes its last position a poor measure.
    float closest = 1e9f;
    for (int i = 0; i < 80; ++i) {
        tw.frame();
        closest = std::min(closest,
                           glm::length(target.transform().position() - m.transform().position()));
    }
    EXPECT_LT(closest, 3) << "the homing missile reaches its target";
    EXPECT_NEAR(dumb.transform().position().x, 0, 1e-3f);
    EXPECT_GT(dumb.transform().position().z, 20);
    EXPECT_GT(dumb.currentSpeed(), dumb.Speed) << "speeding up";
    EXPECT_LE(dumb.currentSpeed(), dumb.SpeedMax);
}

TEST(MissileMover, TurnIsLimitedByTurnSpeed) {
    test::TestWorld tw(0.1f);
    SceneObject& target = tw.object("target");
    target.transform().setPosition({100, 0, 0});  // 90 degrees off
    auto& m = tw.add<MissileMover>("missile");
    m.Target.reset(&target);
    m.TurnSpeed = 45;
    tw.seconds(1.0);
    float heading = math::eulerAngles(m.transform().rotation()).y;
    // 45 degrees per second for 1 s covers half of the 90 degrees needed; one frame turns 4.5
    // degrees, so the tolerance allows little more than that.
    EXPECT_NEAR(heading, 45, 6);
}

struct Gunner : Behaviour, WeaponUser {
    std::vector<int> launched;
    int weapons = 4;
    void LaunchWeapon(int index) override { launched.push_back(index); }
    int weaponCount() const override { return weapons; }
};

TEST(AIAiming, TurnsToTheNearestTargetAndFiresWhenAimed) {
    test::TestWorld tw(0.1f);
    SceneObject& turret = tw.object("turret");
    auto& gunner = turret.add<Gunner>();
    auto& aim = turret.add<AIAiming>();
    aim.Distance = 100;
    aim.TurnSpeed = 90;
    aim.FireInterval = 1;
    SceneObject& nearT = tw.object("near");
    nearT.setTag("Enemy");
    nearT.transform().setPosition({50, 0, 0});  // 90 degrees to the right
    SceneObject& farT = tw.object("far");
    farT.setTag("Enemy");
    farT.transform().setPosition({0, 0, 90});
    // Only 20 units away, so nearer than the other two and within Distance; it is passed over
    // because it is inactive.
    SceneObject& outOfRange = tw.object("out");
    outOfRange.setTag("Enemy");
    outOfRange.transform().setPosition({0, 0, -20});
    outOfRange.setActive(false);

    // Half a second at 90 degrees per second turns 45 of the 90 degrees needed.
    tw.seconds(0.5);
    EXPECT_EQ(aim.currentTarget(), &nearT);
    EXPECT_TRUE(gunner.launched.empty()) << "not yet facing it";
    tw.seconds(1.5);
    EXPECT_GT(turret.transform().forward().x, 0.9f);
    ASSERT_FALSE(gunner.launched.empty());
    tw.seconds(3);
    EXPECT_GE(gunner.launched.size(), 3u);
    EXPECT_LE(gunner.launched.size(), 5u) << "one launch per FireInterval";
    for (int i : gunner.launched) {
        EXPECT_GE(i, 0);
        EXPECT_LT(i, 4);
    }
    // Without weapons nothing is launched; without targets nothing is aimed at.
    gunner.weapons = 0;
    // The two seconds that follow span two FireIntervals, so a launch would have come due.
    size_t before = gunner.launched.size();
    tw.seconds(2);
    EXPECT_EQ(gunner.launched.size(), before);
    tw->destroy(nearT);
    tw->destroy(farT);
    tw.frames(2);
    EXPECT_EQ(aim.currentTarget(), nullptr);
}

}  // namespace
}  // namespace sb
