/*
 * Checks how projectiles hurt the player and what follows from it. Most tests hand a contact
 * straight to a DamagePlayer, which passes damage to the DamageManagerPlayer on the robot and
 * detonates, leaving an effect and, if explosive, a blast that reaches nearby objects. Health and
 * the bar can be read straight after the contact, but the projectile's removal is checked only
 * after a further frame. Other tests call ApplyDamage directly to follow death, the failure dialog
 * and healing on enabling. The last part covers PlayerHealth, a separate component with its own
 * bar and death effect, which reacts as frames run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "combat/CombatRig.h"
#include "combat/DamageManagerPlayer.h"
#include "combat/DamagePlayer.h"
#include "combat/PlayerHealth.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/Image.h"

using namespace sb;

namespace {

struct PlayerRig : CombatRig {
    SceneObject& robot = tw.object("robot");
    DamageManagerPlayer& health = robot.add<DamageManagerPlayer>();
    Image& bar = tw.add<Image>("HealthBar");

    PlayerRig() {
        health.HealthBar = &bar;
        // A quarter is neither full nor empty, so a full bar after the first frame proves that the
        // health component wrote it.
        bar.setFillAmount(0.25f);
        robot.setTag("Player");
        robot.add<BoxCollider>();
        // The first frame has to run before a test deals damage, so that each one starts from 2000
        // health and a full bar.
        tw.frame();
    }

    // A projectile built in code at `at`, with its own tag "Bullet".
    DamagePlayer& projectile(const Vec3& at, bool explosive = false) {
        SceneObject& p = tw.object("projectile");
        p.setTag("Bullet");
        p.transform().setPosition(at);
        auto& d = p.add<DamagePlayer>();
        d.Explosive = explosive;
        // The effect's name is what the tests search for, so the number of "blast" objects is the
        // number of detonations.
        d.Effect = prefabFrom("blast", {{"name", "blast"}});
        return d;
    }

    // Calls the contact handler directly, without a physics step. Distances can therefore be
    // staged freely, and the results are there as soon as this returns. Only the other object is
    // filled in on the contact.
    void touch(DamagePlayer& d, SceneObject& other) {
        Contact c;
        c.other = &other;
        d.onContact(c);
    }

    int failures() const { return tw.log().count("misionfail"); }
};

}  // namespace

TEST(PlayerDamage, ContactHitOfTwentyTakesTheDamageAndDetonates) {
    PlayerRig rig;
    auto& d = rig.projectile(Vec3(0, 0, -3));
    // The reference is taken before the hit because d must not be used once its object is
    // destroyed, while a Ref then simply tests false.
    Ref<SceneObject> shot(&d.object());
    rig.touch(d, rig.robot);

    EXPECT_EQ(rig.health.hp, 1980);
    // 1980 of 2000 is 0.99 of the bar.
    EXPECT_FLOAT_EQ(rig.bar.fillAmount(), 0.99f);
    EXPECT_TRUE(rig.tw.logged("hitiactive-robot"));
    rig.tw.frame();
    EXPECT_FALSE(shot) << "detonated: removed";
    auto blasts = objectsNamed(rig.world(), "blast");
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_NEAR(math::length(blasts[0]->transform().position() - Vec3(0, 0, -3)), 0, 1e-5);
    Ref<SceneObject> blast(blasts[0]);
    rig.tw.seconds(3.05);
    EXPECT_FALSE(blast) << "the detonation effect lasts 3 s";
}

// One unit away, the player takes 20 from the contact and another 20 from the blast, which leaves
// 1960.
TEST(PlayerDamage, ExplosiveDirectHitWithThePlayerInTheRadiusCostsTwice) {
    PlayerRig rig;
    auto& d = rig.projectile(Vec3(0, 0, -1), true);
    rig.touch(d, rig.robot);
    EXPECT_EQ(rig.health.hp, 2000 - 2 * 20);
}

TEST(PlayerDamage, ExplosiveHitOutsideTheRadiusCostsOnlyTheDirectHit) {
    PlayerRig rig;
    // The contact is staged by hand, so the robot can be hit directly while standing 30 units from
    // the blast, beyond its reach.
    auto& d = rig.projectile(Vec3(0, 0, -30), true);
    rig.touch(d, rig.robot);
    EXPECT_EQ(rig.health.hp, 1980);
}

TEST(PlayerDamage, HundredthHitKillsOnceAndAsksForTheFailureDialogOnce) {
    PlayerRig rig;
    // 99 hits of 20 take 1980 and leave exactly 20, so the next hit lands on zero and shows that
    // zero already means death.
    for (int i = 0; i < 99; ++i)
        rig.health.ApplyDamage(20);
    EXPECT_EQ(rig.health.hp, 20);
    EXPECT_TRUE(rig.robot.activeSelf());
    EXPECT_EQ(rig.failures(), 0);

    rig.health.ApplyDamage(20);
    EXPECT_EQ(rig.health.hp, 0);
    EXPECT_FLOAT_EQ(rig.bar.fillAmount(), 0.0f);
    EXPECT_FALSE(rig.robot.activeSelf());
    EXPECT_EQ(rig.failures(), 1);
    EXPECT_TRUE(rig.failedPanel->activeSelf());

    rig.health.ApplyDamage(20);  // at exactly 0: taken, but no second death
    EXPECT_EQ(rig.health.hp, -20);
    rig.health.ApplyDamage(20);  // negative: ignored
    EXPECT_EQ(rig.health.hp, -20);
    EXPECT_EQ(rig.failures(), 1);
}

TEST(PlayerDamage, EachHitPlaysAHitSoundEvenAtZero) {
    PlayerRig rig;
    rig.health.HitSound = {clipNamed("ouch")};
    // Starting at 20 makes the first hit the fatal one without the 99 before it.
    rig.health.hp = 20;
    rig.health.ApplyDamage(20);  // dies
    rig.health.ApplyDamage(20);  // at 0: only the sound
    rig.health.ApplyDamage(20);  // negative: nothing
    EXPECT_EQ(soundsAtPoints(rig.world()), 2);
}

TEST(PlayerDamage, FirstRunShowsAFullBar) {
    PlayerRig rig;
    EXPECT_EQ(rig.health.hp, 2000);
    EXPECT_FLOAT_EQ(rig.bar.fillAmount(), 1.0f);
}

TEST(PlayerDamage, EnablingHealsFullyWhateverTheSceneSaid) {
    CombatRig rig;
    SceneObject& robot = rig.tw.object("robot");
    // The robot is switched off before the component is added, so that HP can be set before
    // enabling runs. Enabling then overwrites both the maximum HP and the running hp with 2000.
    robot.setActive(false);
    auto& health = robot.add<DamageManagerPlayer>();
    health.HP = 500;
    robot.setActive(true);
    rig.tw.frame();
    EXPECT_EQ(health.HP, 2000);
    EXPECT_EQ(health.hp, 2000);

    for (int i = 0; i < 100; ++i)
        health.ApplyDamage(20);
    EXPECT_FALSE(robot.activeSelf());
    // The hundred hits switched the robot off. Switching it on again must restore health at once,
    // since no frame runs before the checks.
    robot.setActive(true);
    EXPECT_EQ(health.hp, 2000);
    EXPECT_TRUE(health.checkonetime);
}

// One reason for a projectile to ignore a contact. The name becomes part of the test's name, so it
// must be unique and hold only letters, digits and underscores.
struct IgnoredContact {
    const char* name;
    const char* otherTag;
    bool hitedActive;
};

class PlayerDamageIgnored : public ::testing::TestWithParam<IgnoredContact> {};

TEST_P(PlayerDamageIgnored, ContactNeitherHurtsNorDetonates) {
    const IgnoredContact& c = GetParam();
    PlayerRig rig;
    rig.robot.setTag(c.otherTag);
    auto& d = rig.projectile(Vec3(0, 0, -2));
    d.HitedActive = c.hitedActive;
    // A fuse this long cannot run out in the single frame below, so the time-fused case tests the
    // contact alone.
    d.TimeActive = 100.0f;
    Ref<SceneObject> shot(&d.object());
    rig.touch(d, rig.robot);
    rig.tw.frame();
    EXPECT_EQ(rig.health.hp, 2000);
    EXPECT_TRUE(shot);
    EXPECT_TRUE(objectsNamed(rig.world(), "blast").empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerDamageIgnored,
                         ::testing::Values(IgnoredContact{"Particle", "Particle", true},
                                           IgnoredContact{"OwnTag", "Bullet", true},
                                           IgnoredContact{"TimeFused", "Player", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerDamage, TwoContactsInOneStepDetonateOnce) {
    PlayerRig rig;
    auto& d = rig.projectile(Vec3(0, 0, -2), true);
    SceneObject& other = rig.tw.object("other");
    rig.touch(d, rig.robot);
    // The shot still exists here because no frame has run since the first contact, so the
    // component itself has to refuse a second detonation.
    rig.touch(d, other);
    rig.tw.frame();
    EXPECT_EQ(rig.health.hp, 2000 - 2 * 20) << "one direct hit and one blast";
    EXPECT_EQ(objectsNamed(rig.world(), "blast").size(), 1u);
}

TEST(PlayerDamage, TimeFusedProjectileWithoutOwnerDetonatesInItsFirstFrameOnceTheClockIsPast) {
    PlayerRig rig;
    // The clock is moved past the one-second fuse before the projectile exists. Without an owner
    // the fuse is compared with the world's clock and not with the projectile's age, so it is
    // already spent.
    rig.tw.seconds(2.0);
    auto& d = rig.projectile(Vec3(0, 0, -2));
    d.HitedActive = false;
    d.TimeActive = 1.0f;
    Ref<SceneObject> shot(&d.object());
    rig.tw.frame();
    EXPECT_FALSE(shot);
    EXPECT_EQ(objectsNamed(rig.world(), "blast").size(), 1u);
}

TEST(PlayerDamage, TimeFusedProjectileWithAnOwnerCountsFromItsFirstRun) {
    PlayerRig rig;
    rig.tw.seconds(2.0);
    SceneObject& turret = rig.tw.object("turret");
    turret.add<BoxCollider>();
    auto& d = rig.projectile(Vec3(0, 5, 0));
    d.object().add<SphereCollider>();
    d.Owner = &turret;
    d.HitedActive = false;
    d.TimeActive = 1.0f;
    Ref<SceneObject> shot(&d.object());

    rig.tw.frame();
    // With an owner the start time is taken in the first frame, at about 2 seconds. The shot is
    // therefore still there 0.9 seconds later and gone after 1.05.
    EXPECT_NEAR(d.timetemp, rig.world().time().time, 1e-4);
    // That same frame also makes the projectile and its owner's collider ignore each other.
    EXPECT_TRUE(PhysicsWorld::of(rig.world())
                    .contactsIgnored(*d.object().component<SphereCollider>(),
                                     *turret.component<BoxCollider>()));
    rig.tw.seconds(0.9);
    EXPECT_TRUE(shot);
    rig.tw.seconds(0.15);
    EXPECT_FALSE(shot);
}

TEST(PlayerDamage, BlastWrecksEachCarPartThreeLevelsBelowATrafficCar) {
    PlayerRig rig;
    SceneObject& car = rig.tw.object("traffic");
    car.setTag("TrafficCar");
    car.transform().setPosition(Vec3(10, 0, 0));
    SceneObject& body = rig.tw.object("body", &car);
    SceneObject& frame = rig.tw.object("frame", &body);
    SceneObject& door = rig.tw.object("door", &frame);
    SceneObject& bonnet = rig.tw.object("bonnet", &frame);
    // Counted from the tagged root, body is one level down, frame two, and door and bonnet three.
    door.add<BoxCollider>();
    bonnet.add<BoxCollider>();
    frame.add<BoxCollider>();  // only two levels below: not a part
    auto& d = rig.projectile(Vec3(10, 0, 2), true);
    SceneObject& wall = rig.tw.object("wall");
    wall.add<BoxCollider>();
    wall.transform().setPosition(Vec3(10, 0, 4));
    // The contact is with the wall, so whatever happens to the car comes from the blast and not
    // from a direct hit.
    rig.touch(d, wall);

    // This counter is static and outlives a rig, so the exact 2 relies on it being zero when the
    // test begins.
    EXPECT_EQ(RoboTransformControler_QVD1::carshitcount, 2);
    EXPECT_FALSE(door.activeSelf());
    EXPECT_FALSE(bonnet.activeSelf());
    EXPECT_TRUE(frame.activeSelf());
    EXPECT_TRUE(car.activeSelf()) << "the tagged root is not the one wrecked";
    EXPECT_EQ(objectsNamed(rig.world(), "wreck").size(), 2u);
}

TEST(PlayerDamage, BlastPushesRigidBodiesAway) {
    PlayerRig rig;
    SceneObject& crate = rig.tw.object("crate");
    crate.transform().setPosition(Vec3(0, 0, 25));
    crate.add<BoxCollider>();
    auto& body = crate.add<RigidBody>();
    body.setUseGravity(false);
    // The blast is 5 units in front of the crate on the z axis, so being pushed away means a
    // positive z velocity. It is also far from the robot at the origin.
    auto& d = rig.projectile(Vec3(0, 0, 20), true);
    rig.touch(d, crate);
    rig.tw.frames(3);
    EXPECT_GT(body.velocity().z, 0.1f);
}

// ---- PlayerHealth

struct HealthBarCase {
    float maxHealth;
    // A negative value means that the test leaves the health as the component set it.
    float current;
    float fill;
};

class PlayerHealthBar : public ::testing::TestWithParam<HealthBarCase> {};

// The fill is the current health divided by 100 and capped at 1, whatever maxHealth is: 99 of 200
// gives 0.99, and a full 50 gives only 0.5.
TEST_P(PlayerHealthBar, BarShowsCurrentHealthAgainstAHundred) {
    const HealthBarCase& c = GetParam();
    CombatRig rig;
    auto& h = rig.tw.add<PlayerHealth>("health");
    auto& bar = rig.tw.add<Image>("bar");
    h.healthProgress = &bar;
    h.maxHealth = c.maxHealth;
    // The first frame sets the current health to the maximum, so a test value has to be assigned
    // after it or it would be overwritten.
    rig.tw.frame();
    if (c.current >= 0) {
        h.currentHealth = c.current;
        rig.tw.frame();
    }
    EXPECT_FLOAT_EQ(bar.fillAmount(), c.fill);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerHealthBar,
                         ::testing::Values(HealthBarCase{200, -1, 1.0f},   // full at start
                                           HealthBarCase{200, 150, 1.0f},  // clamped
                                           HealthBarCase{200, 100, 1.0f},
                                           HealthBarCase{200, 99, 0.99f},
                                           HealthBarCase{50, -1, 0.5f},
                                           HealthBarCase{200, 0, 0.0f}));

TEST(PlayerHealth, StartsFullAndPlaysTheDeathEffectOnce) {
    CombatRig rig;
    SceneObject& o = rig.tw.object("health");
    auto& source = o.add<AudioSource>();
    auto& h = o.add<PlayerHealth>();
    h.deathSound = clipNamed("death");
    h.maxHealth = 200.0f;
    h.particles = prefabFrom("death", {{"name", "death"}});
    rig.tw.frame();
    EXPECT_FLOAT_EQ(h.currentHealth, 200.0f);
    EXPECT_TRUE(h.explode);
    EXPECT_FALSE(h.playerDead);

    h.currentHealth = 0.0f;
    rig.tw.frame();
    EXPECT_TRUE(h.playerDead);
    EXPECT_FALSE(h.explode);
    // The test never assigns audioSource, so the component must have found the source on its own
    // object.
    EXPECT_EQ(h.audioSource.get(), &source);
    EXPECT_TRUE(source.isPlayingOneShots());
    // Health stays below zero for three more frames, and the single "death" object shows that the
    // effect is not spawned again.
    h.currentHealth = -10.0f;
    rig.tw.frames(3);
    EXPECT_EQ(objectsNamed(rig.world(), "death").size(), 1u);
}
