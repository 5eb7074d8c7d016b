/*
 * Drives a WeaponLauncher frame by frame in a small combat world and checks what Shoot() leaves
 * behind: bullets, muzzle flashes, shells, sounds, ammunition and the spawn-point counter.
 * LauncherRig supplies a gun with a launcher, a plain bullet prefab and enough elapsed play for
 * the first shot; a test then sets the launcher's public fields and calls Shoot() directly or
 * through hold(). Spawned objects are found by name in the world, so the prefab names matter.
 * Between two direct shots a test lets 0.25 s pass, because the rate gate refuses a second call
 * that comes within 0.2 s.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "combat/CombatRig.h"
#include "combat/DamagePlayer.h"
#include "combat/WeaponLauncher.h"
#include "platform/audio/AudioSource.h"
#include "platform/packages/weapons/BulletMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

using namespace sb;

namespace {

// A frame of 1/64 s does not divide 0.2 s, so the strict rate gate shows in whole frames.
constexpr float kFrame = 1.0f / 64.0f;

// The members are built from tw, which belongs to the CombatRig base and so exists before they do.
// The launcher sits on gun, so placing or turning gun sets the pose it fires from when no spawn
// points are given.
struct LauncherRig : CombatRig {
    SceneObject& gun = tw.object("gun");
    WeaponLauncher& launcher = gun.add<WeaponLauncher>();

    LauncherRig() : CombatRig(kFrame) {
        launcher.Missile = prefabFrom("bullet", {{"name", "bullet"}});
        launcher.ReloadTime = 1000.0f;  // no refill inside a test unless asked for
        // The gate starts from a reference time of 0: no shot leaves before 0.1 s of play.
        tw.seconds(0.2);
    }

    // Counts by object name, so a test that swaps Missile has to keep the name "bullet" for this
    // and hold() to see its shots.
    int bullets() { return static_cast<int>(objectsNamed(world(), "bullet").size()); }

    // Holds the trigger: one Shoot() per frame for `s` seconds; returns the shot times.
    std::vector<double> hold(double s) {
        std::vector<double> shots;
        const double end = world().time().time + s;
        // Runs on world time, so a second hold() goes on from where the first stopped. The end is
        // excluded: 3 s at 1/64 s per frame makes 192 attempts.
        while (world().time().time < end) {
            // A shot is recognised by the count rising across one Shoot() call, so a call that
            // releases several bullets still adds one time. The time is read before tw.frame()
            // moves the clock, so a shot on the first pass carries the start time.
            int before = bullets();
            launcher.Shoot();
            if (bullets() > before) shots.push_back(world().time().time);
            tw.frame();
        }
        return shots;
    }
};

}  // namespace

TEST(WeaponLauncherShoot, HoldingFireGivesShotsMoreThanTwiceTheFireRateApart) {
    LauncherRig rig;
    rig.launcher.InfinityAmmo = true;
    ASSERT_FLOAT_EQ(rig.launcher.FireRate, 0.1f);

    auto shots = rig.hold(3.0);
    // The gate opens after 0.2 s, which is 12.8 frames, so the next shot leaves on frame 13, a gap
    // of 0.203125 s. Held for 3 s that allows about 15 shots; asking for 10 keeps the loop below
    // from passing on an empty or nearly empty list.
    ASSERT_GE(shots.size(), 10u);
    for (size_t i = 1; i < shots.size(); ++i) {
        double gap = shots[i] - shots[i - 1];
        EXPECT_GT(gap, 0.2) << "shot " << i;
        EXPECT_LT(gap, 0.2 + kFrame + 1e-6) << "shot " << i;  // the first frame past the gate
    }
}

struct AmmoCase {
    const char* name;
    bool infinity;
    int ammo;
    int expectedShots;  // in 3 s of held fire (-1: more than the ammunition)
    int ammoAfter;
};

// One fixture class serves all rows; each row builds its own rig, so no ammunition or gate time
// carries over from one case to the next.
class WeaponLauncherAmmo : public ::testing::TestWithParam<AmmoCase> {};

TEST_P(WeaponLauncherAmmo, ShotsLeaveWhileAmmunitionLasts) {
    const AmmoCase& c = GetParam();
    LauncherRig rig;
    rig.launcher.InfinityAmmo = c.infinity;
    rig.launcher.Ammo = c.ammo;

    auto shots = rig.hold(3.0);
    if (c.expectedShots < 0) {
        // The margin of 5 shows that shots went on well past the starting stock: more than 8 for a
        // start of 3, more than 5 for a start of 0.
        EXPECT_GT(static_cast<int>(shots.size()), c.ammo + 5);
    } else {
        EXPECT_EQ(static_cast<int>(shots.size()), c.expectedShots);
    }
    EXPECT_EQ(rig.launcher.Ammo, c.ammoAfter);
}

// With InfinityAmmo every attempt tops the ammunition up to one, which a shot spends.
INSTANTIATE_TEST_SUITE_P(Cases, WeaponLauncherAmmo,
                         ::testing::Values(AmmoCase{"LimitedStopsWhenEmpty", false, 3, 3, 0},
                                           AmmoCase{"EmptyNeverShoots", false, 0, 0, 0},
                                           AmmoCase{"NegativeNeverShoots", false, -2, 0, -2},
                                           AmmoCase{"InfinityNeverStops", true, 3, -1, 1},
                                           AmmoCase{"InfinityShootsFromEmpty", true, 0, -1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WeaponLauncherShoot, EmptyLauncherShootsAgainAfterTheReload) {
    LauncherRig rig;
    rig.launcher.Ammo = 2;
    rig.launcher.AmmoMax = 4;
    rig.launcher.ReloadTime = 1.0f;

    // 0.9 s is enough for both rounds, about 0.2 s apart, but ends before a 1 s reload can finish,
    // so a third shot here would mean the refill came early.
    auto first = rig.hold(0.9);
    EXPECT_EQ(first.size(), 2u);
    // Three more seconds cover the end of the reload. Only a lower bound is checked, so the test
    // does not fix how many rounds are fired after the refill.
    auto later = rig.hold(3.0);
    EXPECT_GE(later.size(), 1u) << "the reload refills Ammo to AmmoMax";
}

TEST(WeaponLauncherShoot, SpawnPointsAreUsedInTurn) {
    LauncherRig rig;
    rig.launcher.InfinityAmmo = true;
    rig.launcher.Spread = 0;
    for (int i = 0; i < 3; ++i) {
        SceneObject& p = rig.tw.object("outer" + std::to_string(i), &rig.gun);
        // The points stand at x = 1, 2 and 3, so the x of a new bullet tells which point it came
        // from.
        p.transform().setLocalPosition(Vec3(static_cast<float>(i + 1), 0, 0));
        p.transform().setLocalEulerAngles(Vec3(0, 30.0f * static_cast<float>(i), 0));
        rig.launcher.MissileOuter.emplace_back(&p);
    }

    std::vector<float> xs;
    for (int shot = 0; shot < 5; ++shot) {
        rig.launcher.Shoot();
        auto all = objectsNamed(rig.world(), "bullet");
        ASSERT_EQ(static_cast<int>(all.size()), shot + 1);
        // Relies on objectsNamed() listing objects in the order they were created, so that back()
        // is the bullet just fired. The position is read before any frame runs.
        xs.push_back(all.back()->transform().position().x);
        rig.tw.seconds(0.25);
    }
    EXPECT_EQ(xs, (std::vector<float>{1, 2, 3, 1, 2}));
    // Five shots over three points leave the counter at 5 mod 3 = 2, the point the next shot would
    // use.
    EXPECT_EQ(rig.launcher.currentOuter, 2);
}

TEST(WeaponLauncherShoot, WithoutSpawnPointsTheLauncherItselfIsTheSpawnPose) {
    LauncherRig rig;
    rig.launcher.Spread = 0;
    rig.gun.transform().setPosition(Vec3(4, 5, 6));
    rig.gun.transform().setEulerAngles(Vec3(0, 90, 0));

    rig.launcher.Shoot();
    auto all = objectsNamed(rig.world(), "bullet");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_NEAR(math::length(all[0]->transform().position() - Vec3(4, 5, 6)), 0, 1e-5);
    // A yaw of 90 degrees turns the forward axis from +z to +x, so this shows that the bullet
    // takes the launcher's rotation as well as its position.
    EXPECT_NEAR(math::length(all[0]->transform().forward() - Vec3(1, 0, 0)), 0, 1e-5);
    EXPECT_EQ(rig.launcher.currentOuter, 0);
}

TEST(WeaponLauncherShoot, MuzzleFlashAndThreeBulletsNotifyThePlayerControllerFourTimes) {
    LauncherRig rig;
    rig.launcher.Muzzle = prefabFrom("flash", {{"name", "flash"}});
    rig.launcher.NumBullet = 3;

    rig.launcher.Shoot();
    EXPECT_EQ(rig.bullets(), 3);
    EXPECT_EQ(rig.tw.log().count("firebuttonin"), 1);
    EXPECT_EQ(rig.tw.log().count("firebuttonin2"), 3);
    // The notifications reach the controller: its progress refresh is scheduled.
    EXPECT_TRUE(rig.player->isDelayCallPending(&RoboTransformControler_QVD1::updatecarhittext));
    // Ammo is not set in this test, so the 9 also depends on the launcher starting with 10 rounds.
    EXPECT_EQ(rig.launcher.Ammo, 9) << "one shot, whatever the bullets";
}

TEST(WeaponLauncherShoot, MuzzleFlashFollowsTheNextSpawnPointAndExpires) {
    LauncherRig rig;
    rig.launcher.Muzzle = prefabFrom("flash", {{"name", "flash"}});
    rig.launcher.MuzzleLifeTime = 0.5f;
    SceneObject& a = rig.tw.object("a", &rig.gun);
    SceneObject& b = rig.tw.object("b", &rig.gun);
    a.transform().setLocalPosition(Vec3(1, 0, 0));
    b.transform().setLocalPosition(Vec3(2, 0, 0));
    rig.launcher.MissileOuter = {&a, &b};

    rig.launcher.Shoot();
    auto flashes = objectsNamed(rig.world(), "flash");
    ASSERT_EQ(flashes.size(), 1u);
    // A Ref turns false once its object is destroyed, which the checks below need; the raw pointer
    // in flashes could not be tested after the flash expires.
    Ref<SceneObject> flash(flashes[0]);
    // Spawned at point 0, then carried along by point 1 (the counter has moved on).
    EXPECT_EQ(flash->transform().parent(), &b.transform());
    // The parent sits at x = 2 while the flash is still at x = 1, so attaching it must keep its
    // world position.
    EXPECT_NEAR(math::length(flash->transform().position() - Vec3(1, 0, 0)), 0, 1e-5);
    // The two waits bracket the 0.5 s lifetime: still there after 0.45 s, gone by about 0.55 s.
    rig.tw.seconds(0.45);
    EXPECT_TRUE(flash);
    rig.tw.seconds(0.1);
    EXPECT_FALSE(flash);
}

TEST(WeaponLauncherShoot, ProjectileGetsOwnerAndLockedTarget) {
    LauncherRig rig;
    // Replaces the rig's bare bullet, since the owner and the target can only be observed on a
    // missile that carries these two components.
    rig.launcher.Missile = prefabFrom(
        "bullet", {{"name", "bullet"},
                   {"components", {{{"type", "DamagePlayer"}}, {{"type", "BulletMover"}}}}});
    SceneObject& owner = rig.tw.object("owner");
    SceneObject& locked = rig.tw.object("locked");
    rig.launcher.Owner = &owner;
    rig.launcher.target = &locked;

    rig.launcher.Shoot();
    auto all = objectsNamed(rig.world(), "bullet");
    ASSERT_EQ(all.size(), 1u);
    auto* damage = all[0]->component<DamagePlayer>();
    auto* mover = all[0]->component<BulletMover>();
    ASSERT_TRUE(damage && mover);
    EXPECT_EQ(damage->Owner.get(), &owner);
    EXPECT_EQ(mover->Owner.get(), &owner);
    EXPECT_EQ(mover->Target.get(), &locked);
}

TEST(WeaponLauncherShoot, SpreadTiltsEachBulletByAtMostSpreadHundredths) {
    LauncherRig rig;
    rig.launcher.NumBullet = 20;
    rig.launcher.Spread = 5.0f;
    rig.launcher.Shoot();

    auto all = objectsNamed(rig.world(), "bullet");
    ASSERT_EQ(all.size(), 20u);
    // Spread 5 means offsets of up to 0.05 per axis. The bound takes 0.05 * sqrt(3) = 0.087
    // sideways against a forward part shortened to 0.95, which gives about 0.091 rad or 5.2
    // degrees.
    const float maxTilt = std::atan(0.05f * std::sqrt(3.0f) / 0.95f);
    bool someTilted = false;
    for (SceneObject* b : all) {
        Vec3 f = b->transform().forward();
        // The gun is not turned, so f.z is the cosine of the angle to its forward axis. Rounding
        // can lift it just above 1, where acos would return NaN, hence the min.
        float angle = std::acos(std::min(1.0f, f.z));
        EXPECT_LE(angle, maxTilt + 1e-4f);
        // Without this flag a launcher that ignored Spread would pass, as zero tilt is within the
        // limit. The threshold lies above the few 1e-4 rad that acos can give from float rounding
        // alone.
        if (angle > 1e-3f) someTilted = true;
    }
    EXPECT_TRUE(someTilted);
}

TEST(WeaponLauncherShoot, PhysicsProjectileStartsWithTheOwnersVelocityAndIsPushed) {
    LauncherRig rig;
    rig.launcher.Spread = 0;
    rig.launcher.PhysicsProjectile = true;
    rig.launcher.ForceShoot = 100.0f;
    rig.launcher.Missile =
        prefabFrom("bullet", {{"name", "bullet"}, {"components", {{{"type", "RigidBody"}}}}});
    SceneObject& owner = rig.tw.object("owner");
    auto& ownerBody = owner.add<RigidBody>();
    ownerBody.setUseGravity(false);
    ownerBody.setVelocity(Vec3(3, 0, 0));
    rig.launcher.Owner = &owner;

    rig.launcher.Shoot();
    auto all = objectsNamed(rig.world(), "bullet");
    ASSERT_EQ(all.size(), 1u);
    auto* body = all[0]->component<RigidBody>();
    ASSERT_TRUE(body);
    body->setUseGravity(false);
    // Checked before any physics step has run, so this is the inherited velocity alone, without
    // the push.
    EXPECT_NEAR(math::length(body->velocity() - Vec3(3, 0, 0)), 0, 1e-5);

    // One continuous force for one step: dv = 100 * step / mass along the forward axis.
    const int64_t steps = PhysicsWorld::of(rig.world()).stepCount();
    // A frame need not contain a physics step, so frames run until the count changes. The expected
    // speed has no mass term, so it holds for a body of mass 1.
    while (PhysicsWorld::of(rig.world()).stepCount() == steps)
        rig.tw.frame();
    EXPECT_NEAR(body->velocity().z, 100.0f * Time::kPhysicsStep, 1e-3);
    EXPECT_NEAR(body->velocity().x, 3.0f, 1e-3);
}

TEST(WeaponLauncherShoot, EachShotPlaysAGunSoundOnTheLaunchersSource) {
    LauncherRig rig;
    rig.launcher.SoundGun = {clipNamed("gun1"), clipNamed("gun2")};
    rig.launcher.Shoot();  // no source on the launcher: silent, no harm
    EXPECT_EQ(rig.bullets(), 1);

    // A second rig starts with its own fire gate and a silent source, so the shot below is the one
    // that makes the source play.
    LauncherRig loud;
    auto& source = loud.gun.add<AudioSource>();
    loud.launcher.SoundGun = {clipNamed("gun1"), clipNamed("gun2")};
    loud.launcher.audio = &source;
    EXPECT_FALSE(source.isPlayingOneShots());
    loud.launcher.Shoot();
    EXPECT_TRUE(source.isPlayingOneShots());
}

TEST(WeaponLauncherShoot, ShellIsEjectedFromTheLauncherAndExpires) {
    LauncherRig rig;
    // Without a missile the shot still goes through and ejects its shell, which the zero bullet
    // count below confirms.
    rig.launcher.Missile = {};
    rig.launcher.Shell = prefabFrom("shell", {{"name", "shell"}});
    rig.launcher.ShellLifeTime = 1.0f;
    rig.gun.transform().setPosition(Vec3(0, 2, 0));

    rig.launcher.Shoot();
    rig.tw.seconds(0.25);
    rig.launcher.Shoot();
    auto shells = objectsNamed(rig.world(), "shell");
    ASSERT_EQ(shells.size(), 2u);
    EXPECT_NEAR(math::length(shells[0]->transform().position() - Vec3(0, 2, 0)), 0, 1e-5);
    EXPECT_GT(
        math::angleBetween(shells[0]->transform().rotation(), shells[1]->transform().rotation()),
        0.01f)
        << "each case gets its own random rotation";
    EXPECT_EQ(rig.bullets(), 0);
    Ref<SceneObject> first(shells[0]);
    // The first shell is now about 1.25 s old, past its 1 s lifetime. The second is right at its
    // limit, so it is left unchecked.
    rig.tw.seconds(1.0);
    EXPECT_FALSE(first);
}

TEST(WeaponLauncherShoot, ShellOuterShorterThanTheSpawnPointsFallsBackToTheLauncher) {
    LauncherRig rig;
    rig.launcher.InfinityAmmo = true;
    rig.launcher.Shell = prefabFrom("shell", {{"name", "shell"}});
    SceneObject& p0 = rig.tw.object("p0", &rig.gun);
    SceneObject& p1 = rig.tw.object("p1", &rig.gun);
    SceneObject& e0 = rig.tw.object("e0", &rig.gun);
    e0.transform().setLocalPosition(Vec3(0, 7, 0));
    rig.launcher.MissileOuter = {&p0, &p1};
    // The shell uses the counter after the shot has advanced it. The lone ejection point at y = 7
    // sets it apart from the launcher at y = 0.
    rig.launcher.ShellOuter = {&e0};

    rig.launcher.Shoot();  // counter 0 -> 1: no ejection point 1
    rig.tw.seconds(0.25);
    rig.launcher.Shoot();  // counter 1 -> 0: ejection point 0
    auto shells = objectsNamed(rig.world(), "shell");
    ASSERT_EQ(shells.size(), 2u);
    EXPECT_NEAR(shells[0]->transform().position().y, 0, 1e-5);
    EXPECT_NEAR(shells[1]->transform().position().y, 7, 1e-5);
}
