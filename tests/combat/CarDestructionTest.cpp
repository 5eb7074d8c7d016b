/*
 * Follows damage from its cause to its result: a rocket's contact or lost hit points lead to the
 * car-destruction routine, which counts the car, hides it and leaves an explosion and a wreck.
 * Each test builds a CombatRig, which supplies that routine and its templates, then acts on it
 * directly or lets frames run. The results are read from the shared car count and by looking up
 * spawned objects by name. The last tests cover the launchers, including the condition on which
 * the computer's launcher fires at all.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "combat/CombatRig.h"
#include "combat/DamageManager.h"
#include "combat/Rocketbombing.h"
#include "combat/RocketbombingAI.h"
#include "platform/audio/AudioSource.h"
#include "platform/packages/weapons/ContactDamage.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

using namespace sb;

namespace {

// The count is a static member, so it belongs to the whole process and not to one rig. The tests
// compare it with absolute numbers and therefore depend on it being 0 when a rig starts.
int carsHit() {
    return RoboTransformControler_QVD1::carshitcount;
}

// A rocket built in code: a gravity-free body with a small sphere and its own car checker,
// flying along +X.
SceneObject& rocket(CombatRig& rig, const Vec3& from, float speed) {
    SceneObject& r = rig.tw.object("rocket");
    r.transform().setPosition(from);
    r.add<SphereCollider>();
    auto& body = r.add<RigidBody>();
    body.setUseGravity(false);
    body.setVelocity(Vec3(speed, 0, 0));
    auto& checker = r.add<RocketColisionChecker_QVD1>();
    // The templates are borrowed from the rig's own checker, so an explosion or wreck made by this
    // rocket has the same names the tests look up.
    checker.bulletCarExplosion = rig.checker->bulletCarExplosion;
    checker.dummyCar = rig.checker->dummyCar;
    return r;
}

}  // namespace

TEST(RocketHit, OneRocketOnOneCarCountsOneAndLeavesAWreckThatIsGoneTwoSecondsLater) {
    CombatRig rig;
    SceneObject& car = rig.trafficCar("traffic", Vec3(5, 0, 0));
    // Turned so that the explosion's unrotated pose, checked below, can be told apart from a copy
    // of the car's rotation.
    car.transform().setEulerAngles(Vec3(0, 90, 0));
    SceneObject& r = rocket(rig, Vec3(0, 0, 0), 20.0f);

    // At 20 units a second the rocket needs about a quarter of a second for the 5 units. The cap
    // of 60 frames, one second, makes a miss end in a failed count instead of an endless loop.
    for (int i = 0; i < 60 && carsHit() == 0; ++i)
        rig.tw.frame();
    // The moment of impact depends on the collider sizes, so the wreck's lifetime is measured from
    // here and not from the start of the test.
    const double hitAt = rig.world().time().time;
    // The extra time gives a second contact the chance to happen; the count must still be 1.
    rig.tw.seconds(0.3);
    EXPECT_EQ(carsHit(), 1);
    EXPECT_FALSE(car.activeSelf());
    EXPECT_TRUE(r.activeSelf()) << "the checker's own object stays";

    auto explosions = objectsNamed(rig.world(), "explosion");
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_NEAR(math::length(explosions[0]->transform().position() - Vec3(5, 0, 0)), 0, 1e-4);
    EXPECT_NEAR(math::angleBetween(explosions[0]->transform().rotation(), math::identity()), 0,
                1e-3);

    // Held as Ref because the parts are destroyed while the test still looks at them. A Ref then
    // tests false, whereas the raw pointers from objectsNamed would dangle.
    std::vector<Ref<SceneObject>> parts;
    for (const char* name : {"wreck", "door", "wheel", "rim"}) {
        auto found = objectsNamed(rig.world(), name);
        ASSERT_EQ(found.size(), 1u) << name;
        EXPECT_EQ(found[0]->transform().parent(), nullptr) << name << " flies on its own";
        EXPECT_TRUE(found[0]->component<RigidBody>()) << name;
        parts.emplace_back(found[0]);
    }
    // About 0.3 s have already passed, so this waits the remaining 1.65 s or so. The checks at
    // 1.95 s and 2.05 s enclose the two-second lifetime from both sides.
    rig.tw.seconds(hitAt + 1.95 - rig.world().time().time);
    for (auto& p : parts)
        EXPECT_TRUE(p) << "still flying just before 2 s";
    rig.tw.seconds(0.1);
    for (auto& p : parts)
        EXPECT_FALSE(p) << "wreck parts last 2 s";
    EXPECT_EQ(objectsNamed(rig.world(), "explosion").size(), 1u) << "the effect is not removed";
    EXPECT_EQ(carsHit(), 1);
}

TEST(RocketHit, ContactWithAnythingButATrafficCarIsIgnored) {
    CombatRig rig;
    SceneObject& wall = rig.trafficCar("wall", Vec3(5, 0, 0));
    // Everything but the tag stays as on a real traffic car, so the tag alone decides that the
    // contact is ignored.
    wall.setTag("Untagged");
    rocket(rig, Vec3(0, 0, 0), 20.0f);
    // Half a second at 20 units a second is 10 units of travel, twice the distance to the wall, so
    // the contact falls within this time.
    rig.tw.seconds(0.5);
    EXPECT_EQ(carsHit(), 0);
    EXPECT_TRUE(wall.activeSelf());
    EXPECT_TRUE(objectsNamed(rig.world(), "wreck").empty());
}

TEST(CarDestruction, WreckPartsKeepTheirWorldPoseAndAreFlungApart) {
    CombatRig rig;
    SceneObject& car = rig.trafficCar("traffic", Vec3(0, 10, 0));
    car.transform().setEulerAngles(Vec3(0, 90, 0));
    // Called directly, without a rocket, so the parts can be checked at the pose they were given
    // before any frame moves them.
    rig.checker->show_damgaecar(&car);

    SceneObject* door = objectsNamed(rig.world(), "door").at(0);
    // (1, 0, 0) in the car's frame turned 90 degrees about Y.
    EXPECT_NEAR(math::length(door->transform().position() - Vec3(0, 10, -1)), 0, 1e-4);
    EXPECT_TRUE(objectsNamed(rig.world(), "spare").at(0)->transform().parent())
        << "an inactive part is left on the wreck's root";

    rig.tw.frames(3);
    for (const char* name : {"wreck", "door", "wheel", "rim"}) {
        // Read after three frames, a twentieth of a second. Each sideways component is bounded by
        // 10 separately; the vertical one has no bound here.
        Vec3 v = objectsNamed(rig.world(), name).at(0)->component<RigidBody>()->velocity();
        EXPECT_GT(math::length(v), 0.1f) << name;
        EXPECT_LE(std::abs(v.x), 10.0f + 1e-3f) << name;
        EXPECT_LE(std::abs(v.z), 10.0f + 1e-3f) << name;
    }
}

// A null car must be turned away before the count goes up, not only before the wreck is made.
TEST(CarDestruction, NullCarDoesNothing) {
    CombatRig rig;
    rig.checker->show_damgaecar(nullptr);
    EXPECT_EQ(carsHit(), 0);
    EXPECT_TRUE(objectsNamed(rig.world(), "wreck").empty());
}

TEST(CarDestruction, MissingTemplatesStillCountAndHide) {
    CombatRig rig;
    // Empty assets stand for a scene where neither template was assigned. Counting and hiding must
    // not depend on an effect having been created.
    rig.checker->bulletCarExplosion = {};
    rig.checker->dummyCar = {};
    SceneObject& car = rig.trafficCar("traffic", Vec3(0, 0, 0));
    rig.checker->show_damgaecar(&car);
    EXPECT_EQ(carsHit(), 1);
    EXPECT_FALSE(car.activeSelf());
}

// ---- DamageManager

namespace {

// CombatRig is the base class, so its world and the "controls" object exist before the target is
// added. The target is not tagged as a traffic car; it can only be destroyed through its hit
// points.
struct TargetRig : CombatRig {
    SceneObject& target = tw.object("target");
    DamageManager& hp = target.add<DamageManager>();
    TargetRig() {
        target.transform().setPosition(Vec3(3, 0, 3));
        // Gives the components their first frame before a test applies damage.
        tw.frame();
    }
};

}  // namespace

struct DamageCase {
    // Becomes part of the test's name, where googletest accepts no spaces or punctuation, hence
    // the run-together words.
    const char* name;
    std::vector<int> hits;
    int hpAfter;
    // Serves as the expected number of explosions too, since each counted car leaves one.
    int carsAfter;
    bool activeAfter;
};

class DamageManagerHits : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamageManagerHits, HitPointsRunOutOnceAndCountOneCar) {
    const DamageCase& c = GetParam();
    TargetRig rig;
    // The hits follow one another without a frame between them and go on after the target has
    // hidden itself, so ApplyDamage has to keep its rules on an inactive object as well.
    for (int d : c.hits)
        rig.hp.ApplyDamage(d);
    EXPECT_EQ(rig.hp.HP, c.hpAfter);
    EXPECT_EQ(carsHit(), c.carsAfter);
    EXPECT_EQ(rig.target.activeSelf(), c.activeAfter);
    EXPECT_EQ(objectsNamed(rig.world(), "explosion").size(), static_cast<size_t>(c.carsAfter));
}

constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();

// Every row starts from 100 hit points. With 50, 50, 30 the second hit reaches 0 and kills; the
// third still counts because 0 is not negative, giving -30 without a second death. With 120, 30
// the first hit gives -20 and the next is ignored. Subtracting kMin from 100 would pass the top of
// int, so the result stops at kMax.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamageManagerHits,
    ::testing::Values(DamageCase{"FourHitsOfTwentySurvive", {20, 20, 20, 20}, 20, 0, true},
                      DamageCase{"FifthHitKills", {20, 20, 20, 20, 20}, 0, 1, false},
                      // at exactly 0 it still takes damage, but dies only once
                      DamageCase{"ZeroStillTakesDamage", {50, 50, 30}, -30, 1, false},
                      // once negative, damage is ignored
                      DamageCase{"NegativeIgnoresDamage", {120, 30}, -20, 1, false},
                      // hit points saturate instead of wrapping around
                      DamageCase{"HugeDamageDoesNotWrap", {kMax, kMax}, 100 - kMax, 1, false},
                      DamageCase{"HugeHealingDoesNotWrap", {kMin}, kMax, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Enabling sets HP to 100 and checkonetime to true, whether the component or its whole object is
// switched on. checkonetime is true while the target can still die and false after its death, so
// the second round of five hits brings the count to 2.
TEST(DamageManager, ReEnablingRestoresFullHitPointsAndMortality) {
    TargetRig rig;
    rig.hp.HP = 37;  // a scene value never survives enabling
    rig.hp.setEnabled(false);
    rig.hp.setEnabled(true);
    EXPECT_EQ(rig.hp.HP, 100);

    for (int i = 0; i < 5; ++i)
        rig.hp.ApplyDamage(20);
    EXPECT_EQ(carsHit(), 1);
    rig.target.setActive(true);  // content brings it back
    EXPECT_EQ(rig.hp.HP, 100);
    EXPECT_TRUE(rig.hp.checkonetime);
    for (int i = 0; i < 5; ++i)
        rig.hp.ApplyDamage(20);
    EXPECT_EQ(carsHit(), 2);
}

TEST(DamageManager, PackageProjectilesHurtItDirectlyAndOncePerColliderInTheirBlast) {
    TargetRig rig;
    rig.target.add<BoxCollider>();
    // A second collider on the same object, raised by 1, so that the blast finds the target twice.
    rig.target.add<BoxCollider>().setCenter(Vec3(0, 1, 0));

    SceneObject& bullet = rig.tw.object("bullet");
    bullet.transform().setPosition(Vec3(3, 0, 0));
    auto& plain = bullet.add<ContactDamage>();
    // A plain projectile hurts just the object it is handed, however far away it is: 100 - 20 =
    // 80.
    plain.detonate(&rig.target);
    EXPECT_EQ(rig.hp.HP, 80);

    SceneObject& shell = rig.tw.object("shell");
    shell.transform().setPosition(Vec3(3, 0, 1));
    auto& blast = shell.add<ContactDamage>();
    blast.Explosive = true;
    // With null there is no direct hit, so all the damage comes from the blast: 80 - 2 * 20 = 40.
    blast.detonate(nullptr);
    EXPECT_EQ(rig.hp.HP, 40) << "two colliders in the blast, hurt twice";
}

TEST(DamageManager, EachHitPlaysOneOfItsSoundsWhereTheTargetIs) {
    TargetRig rig;
    rig.hp.ApplyDamage(10);
    // The list of sounds is still empty here, so a hit has to stay silent and not pick from
    // nothing.
    EXPECT_EQ(soundsAtPoints(rig.world()), 0);
    rig.hp.HitSound = {clipNamed("hit1"), clipNamed("hit2"), clipNamed("hit3")};
    rig.hp.ApplyDamage(10);
    rig.hp.ApplyDamage(10);
    // No frame runs between the hits, so neither half-second clip can have ended before both are
    // counted. Which of the three clips was picked is left open.
    EXPECT_EQ(soundsAtPoints(rig.world()), 2);
}

TEST(DamageManager, DiesWithoutTheControlsObjectStillHidesItself) {
    TargetRig rig;
    // Without the tag the target cannot reach the destruction routine, so no car is counted. It
    // must still hide and clear checkonetime, so that the death is over and not tried again.
    rig.controls->setTag("Untagged");
    rig.hp.ApplyDamage(100);
    EXPECT_FALSE(rig.target.activeSelf());
    EXPECT_EQ(carsHit(), 0);
    EXPECT_FALSE(rig.hp.checkonetime);
}

// ---- Rocket launchers

TEST(Rocketbombing, RocketLeavesTheMuzzleAlongItsForwardAxisAtSpeed) {
    CombatRig rig;
    SceneObject& nozzle = rig.tw.object("rocketnozzle");
    nozzle.transform().setPosition(Vec3(1, 2, 3));
    // A quarter turn about Y makes the forward axis +X, so a rocket launched along a fixed world Z
    // would be caught.
    nozzle.transform().setEulerAngles(Vec3(0, 90, 0));
    auto& launcher = nozzle.add<Rocketbombing>();
    launcher.muzzlePoint = &nozzle;
    launcher.speed = 12.0f;
    launcher.bullet =
        prefabFrom("rocket", {{"name", "rocket"}, {"components", {{{"type", "RigidBody"}}}}});

    // No frame follows, so the pose and velocity read below are the ones given at launch, before
    // physics can change them.
    launcher.onfirerocket();
    auto rockets = objectsNamed(rig.world(), "rocket");
    ASSERT_EQ(rockets.size(), 1u);
    EXPECT_NEAR(math::length(rockets[0]->transform().position() - Vec3(1, 2, 3)), 0, 1e-5);
    EXPECT_NEAR(math::length(rockets[0]->transform().forward() - Vec3(1, 0, 0)), 0, 1e-5);
    EXPECT_NEAR(math::length(rockets[0]->component<RigidBody>()->velocity() - Vec3(12, 0, 0)), 0,
                1e-4);
}

TEST(Rocketbombing, LaunchPlaysTheRocketSoundButTheComputersLauncherIsSilent) {
    CombatRig rig;
    SceneObject& nozzle = rig.tw.object("rocketnozzle");
    auto& source = nozzle.add<AudioSource>();
    auto& launcher = nozzle.add<Rocketbombing>();
    // Neither launcher here is given a bullet, so the sound does not hinge on a rocket being made.
    launcher.muzzlePoint = &nozzle;
    launcher.rocketsound = clipNamed("rocket");
    launcher.player = &source;
    launcher.onfirerocket();
    EXPECT_TRUE(source.isPlayingOneShots());

    SceneObject& turret = rig.tw.object("turret");
    auto& quiet = turret.add<AudioSource>();
    auto& ai = turret.add<RocketbombingAI>();
    ai.muzzlePoint = &turret;
    // Clip and source are set just as on the launcher above, so the silence comes from the class
    // and not from a missing field.
    ai.rocketsound = clipNamed("rocket");
    ai.player = &quiet;
    ai.onfirerocket();
    EXPECT_FALSE(quiet.isPlayingOneShots());
}

TEST(Rocketbombing, WithoutMuzzlePointNothingIsLaunched) {
    CombatRig rig;
    auto& launcher = rig.tw.add<Rocketbombing>("rocketnozzle");
    // The bullet is assigned, which leaves the missing muzzle point as the only reason for not
    // firing.
    launcher.bullet = prefabFrom("rocket", {{"name", "rocket"}});
    launcher.onfirerocket();
    EXPECT_TRUE(objectsNamed(rig.world(), "rocket").empty());
}

struct AiCase {
    const char* name;
    float timeScaleAtFirstRun;
    int rocketsAfter16s;
};

class RocketbombingAIFiring : public ::testing::TestWithParam<AiCase> {};

// The time scale is back to 1 before any waiting starts, so a launcher that stays silent does so
// because of what it saw on its first run, not because time is slow or stopped.
TEST_P(RocketbombingAIFiring, FiresEveryFiveSecondsOnlyIfFirstRunAtNormalSpeed) {
    const AiCase& c = GetParam();
    CombatRig rig;
    rig.tw.frame();  // the rig's own first run
    // Has to be set before the frame that gives the launcher its first run.
    rig.world().setTimeScale(c.timeScaleAtFirstRun);
    SceneObject& gun = rig.tw.object("turret");
    auto& ai = gun.add<RocketbombingAI>();
    ai.muzzlePoint = &gun;
    ai.bullet = prefabFrom("rocket", {{"name", "rocket"}});
    rig.tw.frame();  // first run
    rig.world().setTimeScale(1.0f);

    // 4.9 s stops just short of the first shot. Another 11.2 s make 16.1 s in total, which takes
    // in the shots at 5, 10 and 15 s.
    rig.tw.seconds(4.9);
    EXPECT_TRUE(objectsNamed(rig.world(), "rocket").empty());
    rig.tw.seconds(11.2);
    EXPECT_EQ(static_cast<int>(objectsNamed(rig.world(), "rocket").size()), c.rocketsAfter16s);
}

INSTANTIATE_TEST_SUITE_P(Cases, RocketbombingAIFiring,
                         ::testing::Values(AiCase{"NormalSpeed", 1.0f, 3},
                                           AiCase{"Paused", 0.0f, 0},
                                           AiCase{"SlowMotion", 0.5f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });
