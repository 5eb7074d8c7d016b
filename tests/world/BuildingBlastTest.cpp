/*
 * Fires physical shots at a small building and checks when it is replaced by its blocks. KioskRig
 * builds the building and its blast prefab, shot() launches a body at it, and stepping the world
 * lets the collision reach BuildingBlast. The outcome is read from the blown flag, the kiosk's
 * active state and the number of block objects. Two tests also call Blast() directly, without a
 * collision.
 */
#include <gtest/gtest.h>

#include <string>

#include "combat/CombatRig.h"
#include "platform/packages/weapons/ContactDamage.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "world/BuildingBlast.h"

using namespace sb;

namespace {

// A kiosk at the origin with its blast version (two materials, the default 5 blocks a row).
struct KioskRig {
    test::TestWorld tw{1.0f / 60.0f};
    SceneObject& kiosk = tw.object("kiosk");
    BuildingBlast& trigger = kiosk.add<BuildingBlast>();

    KioskRig() {
        kiosk.transform().setPosition(Vec3(0, 1.5f, 0));
        kiosk.add<BoxCollider>().setSize(Vec3(3));
        trigger.blast = prefabFrom(
            "kiosk_blast",
            {{"name", "kiosk blast"},
             {"components",
              {{{"type", "MeshRenderer"},
                {"mesh", "cube"},
                {"materials", {{{"color", {0.8, 0.8, 0.8, 1}}}, {{"color", {0.4, 0.2, 0.1, 1}}}}}},
               {{"type", "ExplosionBuilding"}}}}});
    }

    // A body flying at the kiosk from 6 m away.
    SceneObject& shot(const std::string& tag, bool playerWeapon) {
        SceneObject& s = tw.object("shot");
        s.setTag(tag);
        s.transform().setPosition(Vec3(6, 1.5f, 0));
        auto& body = s.add<RigidBody>();
        body.setUseGravity(false);
        s.add<SphereCollider>().setRadius(0.3f);
        // Zero damage on purpose: the component's presence marks a player's weapon, whatever harm
        // it does.
        if (playerWeapon) s.add<ContactDamage>().Damage = 0;
        tw.frame();
        // The gap is 6 - 1.5 (half the box) - 0.3 (the radius) = 4.2 m, covered at 30 m/s in about
        // 0.14 s, well within the half second the tests wait at least.
        body.setVelocity(Vec3(-30, 0, 0));
        return s;
    }

    size_t blocks() { return objectsNamed(tw.world(), "Cube").size(); }
};

}  // namespace

TEST(BuildingBlast, OnlyThePlayersShotsBlowTheBuildingUp) {
    struct Case {
        const char* what;
        const char* tag;
        bool playerWeapon;
        bool blows;
    };
    // Tag and contact damage are both needed: the second and fourth rows each lack one of them,
    // and the car lacks both.
    const Case cases[] = {
        {"player's rocket", "Projectile", true, true},
        {"enemy rocket without contact damage", "Projectile", false, false},
        {"car", "TrafficCar", false, false},
        {"untagged body with contact damage", "Untagged", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KioskRig rig;
        rig.shot(c.tag, c.playerWeapon);
        rig.tw.seconds(1.0);
        EXPECT_EQ(rig.trigger.blown, c.blows);
        EXPECT_EQ(rig.kiosk.activeSelf(), !c.blows);
        // Five blocks along each of three sides make 5 * 5 * 5 = 125.
        EXPECT_EQ(rig.blocks(), c.blows ? 125u : 0u);
    }
}

TEST(BuildingBlast, BlowsUpOnceWhateverHitsItLater) {
    KioskRig rig;
    rig.shot("Projectile", true);
    rig.tw.seconds(0.5);
    ASSERT_EQ(rig.blocks(), 125u);
    // Scene content bringing the building back and a second rocket: still one set of blocks.
    rig.kiosk.setActive(true);
    rig.shot("Projectile", true);
    rig.tw.seconds(0.5);
    // A direct call as well, so the once-only rule is checked without relying on a collision; a
    // second blast would raise the count above 125.
    rig.trigger.Blast();
    rig.tw.frames(2);
    EXPECT_EQ(rig.blocks(), 125u);
}

TEST(BuildingBlast, WithoutABlastTheBuildingStillGoes) {
    KioskRig rig;
    // With an empty blast reference there is nothing to spawn, yet Blast() must still switch the
    // kiosk off.
    rig.trigger.blast = {};
    rig.trigger.Blast();
    rig.tw.frames(2);
    EXPECT_FALSE(rig.kiosk.activeSelf());
    EXPECT_EQ(rig.blocks(), 0u);
}
