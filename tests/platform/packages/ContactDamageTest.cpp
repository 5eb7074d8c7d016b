// Contact damage of the weapon package's projectiles, on real physics.
#include <gtest/gtest.h>

#include <vector>

#include "platform/packages/weapons/ContactDamage.h"
#include "platform/packages/weapons/DamageReceiver.h"
#include "platform/packages/weapons/HitReports.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

// A damage receiver of the tests' own: remembers what it was dealt.
struct Receiver : Behaviour, DamageReceiver {
    std::vector<int> hits;
    void ApplyDamage(int damage) override { hits.push_back(damage); }
};

struct Range {
    test::TestWorld tw;
    SceneObject& target = box("tank", {0, 0, 10});
    Receiver& targetHits = target.add<Receiver>();
    SceneObject& near = box("near", {3, 0, 10});
    Receiver& nearHits = near.add<Receiver>();
    SceneObject& far = box("far", {30, 0, 10});
    Receiver& farHits = far.add<Receiver>();

    Range() {
        PhysicsWorld::of(tw.world()).setGravity(Vec3(0));
        // The tank is one object with two colliders.
        target.add<BoxCollider>().setCenter({0, 1.5f, 0});
    }
    SceneObject& box(const char* name, Vec3 at) {
        SceneObject& o = tw.object(name);
        o.transform().setPosition(at);
        o.add<BoxCollider>();
        return o;
    }
    // A projectile flying at the tank along +Z.
    ContactDamage& shoot(bool explosive, SceneObject* owner = nullptr) {
        SceneObject& p = tw.object("rocket");
        p.add<SphereCollider>().setRadius(0.2f);
        auto& body = p.add<RigidBody>();
        body.setUseGravity(false);
        body.setVelocity({0, 0, 20});
        auto& d = p.add<ContactDamage>();
        d.Explosive = explosive;
        d.ExplosionRadius = 5;
        d.Damage = 20;
        if (owner) d.Owner.reset(owner);
        return d;
    }
};

TEST(ContactDamage, ExplosiveHitDamagesTheTargetOnceDirectlyAndOncePerColliderInRange) {
    Range r;
    Ref<SceneObject> rocket(&r.shoot(true).object());
    r.tw.seconds(1.0);
    EXPECT_FALSE(rocket) << "the projectile removes itself";
    // Direct hit, then the blast: the tank's two colliders, the near box's one.
    EXPECT_EQ(r.targetHits.hits, (std::vector<int>{20, 20, 20}));
    EXPECT_EQ(r.nearHits.hits, (std::vector<int>{20}));
    EXPECT_TRUE(r.farHits.hits.empty()) << "outside the radius";
}

TEST(ContactDamage, PlainHitDamagesOnlyWhatItTouched) {
    Range r;
    Ref<SceneObject> rocket(&r.shoot(false).object());
    r.tw.seconds(1.0);
    EXPECT_FALSE(rocket);
    EXPECT_EQ(r.targetHits.hits, (std::vector<int>{20}));
    EXPECT_TRUE(r.nearHits.hits.empty());
}

TEST(ContactDamage, ExplosionPushesBodiesInRangeOncePerBody) {
    Range r;
    SceneObject& crate = r.tw.object("crate");
    crate.transform().setPosition({0, 0, 6});
    crate.add<BoxCollider>().setCenter({0, 0, 0});
    crate.add<BoxCollider>().setCenter({0, 2, 0});
    auto& body = crate.add<RigidBody>();
    body.setUseGravity(false);
    // Fired from beside the crate, so it does not hit it on the way.
    auto& d = r.shoot(true);
    d.transform().setPosition({0, 0, 7.5f});
    d.ExplosionForce = 100;
    Ref<SceneObject> rocket(&d.object());  // the projectile removes itself: no looking at `d`
    r.tw.seconds(0.5);
    ASSERT_TRUE(!rocket || !r.targetHits.hits.empty());
    Vec3 v = body.velocity();
    EXPECT_LT(v.z, 0) << "pushed away from the blast";
    // One push: the force for one step over the body's mass, lowered by the distance.
    EXPECT_LT(glm::length(v), 100.0f * Time::kPhysicsStep / body.mass() + 1e-3f);
}

TEST(ContactDamage, IgnoresItsOwnerAndParticles) {
    Range r;
    // The owner stands between the muzzle and the tank; the projectile flies through it.
    SceneObject& owner = r.box("robot", {0, 0, 4});
    auto& ownerHits = owner.add<Receiver>();
    SceneObject& spark = r.box("spark", {0, 0, 6});
    spark.setTag("Particle");
    spark.component<BoxCollider>()->setTrigger(true);
    auto& sparkHits = spark.add<Receiver>();
    r.shoot(false, &owner);
    r.tw.seconds(1.0);
    EXPECT_TRUE(ownerHits.hits.empty());
    EXPECT_TRUE(sparkHits.hits.empty());
    EXPECT_EQ(r.targetHits.hits.size(), 1u);
}

TEST(ContactDamage, DetonatesOnceEvenWhenTouchingTwoThingsAtOnce) {
    Range r;
    auto& d = r.shoot(false);
    d.detonate(&r.target);
    d.detonate(&r.near);
    EXPECT_EQ(r.targetHits.hits.size(), 1u);
    EXPECT_TRUE(r.nearHits.hits.empty());
    d.detonate(nullptr);  // nothing hit directly: a defined no-op once detonated
    EXPECT_TRUE(d.detonated());
}

TEST(ContactDamage, AReceiverThatDestroysItsObjectMidBlastIsSafe) {
    struct Dying : Behaviour, DamageReceiver {
        void ApplyDamage(int) override { object().setActive(false); }
    };
    Range r;
    SceneObject& victim = r.box("victim", {0, 2, 8});
    victim.add<BoxCollider>().setCenter({0, 1, 0});  // a second collider, met after the first
    victim.add<Dying>();
    auto& d = r.shoot(true);
    d.transform().setPosition({0, 0, 8});
    d.detonate(nullptr);
    r.tw.frame();
    EXPECT_FALSE(victim.activeSelf());
    EXPECT_EQ(r.nearHits.hits.size(), 1u) << "the rest of the blast still happens";
}

// The player's projectiles tell the HUD where they landed: each hurt they deal is reported for
// the frame, with what was hurt, where, and whether it went; others report nothing.
TEST(ContactDamage, ReportsItsHitsForTheFrameOnlyWhenAsked) {
    struct Dying : Behaviour, DamageReceiver {
        void ApplyDamage(int) override { object().setActive(false); }
    };
    Range r;
    HitReports& reports = HitReports::of(r.tw.world());
    auto& quiet = r.shoot(true);
    quiet.transform().setPosition({0, 0, 9});
    quiet.detonate(&r.target);
    EXPECT_TRUE(reports.thisFrame().empty());
    r.tw.frame();

    SceneObject& victim = r.box("victim", {-3, 0, 10});
    victim.add<Dying>();
    auto& loud = r.shoot(true);
    loud.ReportHits = true;
    loud.transform().setPosition({0, 0, 9});
    loud.detonate(&r.target);
    // The direct hit, then the blast: the tank's two colliders, the near box and the victim.
    const auto& hits = reports.thisFrame();
    ASSERT_EQ(hits.size(), 5u);
    EXPECT_EQ(hits[0].target.get(), &r.target);
    EXPECT_NEAR(math::length(hits[0].point - Vec3(0, 0, 9)), 0, 1e-5f);
    int nearCount = 0, victimCount = 0;
    for (const ProjectileHit& h : hits) {
        nearCount += h.target.get() == &r.near;
        if (h.target.get() == &victim) {
            ++victimCount;
            EXPECT_TRUE(h.destroyed) << "the hit took it away";
        } else {
            EXPECT_FALSE(h.destroyed);
        }
    }
    EXPECT_EQ(nearCount, 1);
    EXPECT_EQ(victimCount, 1);
    EXPECT_TRUE(r.farHits.hits.empty());
    r.tw.frame();
    EXPECT_TRUE(reports.thisFrame().empty()) << "a frame's hits are gone the next frame";
}

}  // namespace
}  // namespace sb
