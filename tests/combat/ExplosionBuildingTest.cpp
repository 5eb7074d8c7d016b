#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "combat/CombatRig.h"
#include "combat/ExplosionBuilding.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"

using namespace sb;

namespace {

// A frame shorter than a physics step, so the blocks are looked at where they were made.
constexpr float kFrame = 1.0f / 100.0f;

struct BuildingRig {
    test::TestWorld tw{kFrame};
    SceneObject& building = tw.object("building");
    MeshRenderer& renderer = building.add<MeshRenderer>();
    const Material outside{Vec4(0.8f, 0.8f, 0.8f, 1), Vec3(0)};
    const Material inside{Vec4(0.4f, 0.2f, 0.1f, 1), Vec3(0)};

    BuildingRig() {
        building.transform().setPosition(Vec3(10, 2, -3));
        renderer.materials = {outside, inside};
    }
    ExplosionBuilding& add() { return building.add<ExplosionBuilding>(); }

    std::vector<SceneObject*> blocks() { return objectsNamed(tw.world(), "Cube"); }
};

}  // namespace

TEST(ExplosionBuilding, DefaultsMakeACubeOfOneHundredTwentyFiveBlocksAroundTheObject) {
    BuildingRig rig;
    auto& e = rig.add();
    rig.tw.frame();
    ASSERT_EQ(PhysicsWorld::of(rig.tw.world()).stepCount(), 0);

    EXPECT_FALSE(rig.building.activeSelf());
    EXPECT_FLOAT_EQ(e.cubesPivotDistance, 0.5f);
    EXPECT_EQ(e.cubesPivot, Vec3(0.5f));
    auto blocks = rig.blocks();
    ASSERT_EQ(blocks.size(), 125u);

    std::set<int> xs, ys, zs;  // centres in hundredths relative to the object
    for (SceneObject* b : blocks) {
        Vec3 d = b->transform().position() - Vec3(10, 2, -3);
        xs.insert(static_cast<int>(std::lround(d.x * 100)));
        ys.insert(static_cast<int>(std::lround(d.y * 100)));
        zs.insert(static_cast<int>(std::lround(d.z * 100)));
        EXPECT_NEAR(math::length(b->transform().lossyScale() - Vec3(0.2f)), 0, 1e-5);
        ASSERT_TRUE(b->component<BoxCollider>());
        ASSERT_TRUE(b->component<RigidBody>());
        EXPECT_FLOAT_EQ(b->component<RigidBody>()->mass(), 0.2f);
        ASSERT_TRUE(b->component<MeshRenderer>());
        ASSERT_EQ(b->component<MeshRenderer>()->materials.size(), 1u);
        EXPECT_EQ(b->component<MeshRenderer>()->materials[0], rig.inside);
    }
    const std::set<int> expected{-50, -30, -10, 10, 30};
    EXPECT_EQ(xs, expected);
    EXPECT_EQ(ys, expected);
    EXPECT_EQ(zs, expected);
    // z runs innermost: the first blocks share x and y.
    EXPECT_NEAR(blocks[1]->transform().position().z - blocks[0]->transform().position().z, 0.2f,
                1e-5);
}

TEST(ExplosionBuilding, NoBlocksPerRowStillHidesAndPushesNearbyBodies) {
    BuildingRig rig;
    SceneObject& crate = rig.tw.object("crate");
    crate.transform().setPosition(Vec3(12, 2, -3));
    crate.add<BoxCollider>();
    auto& body = crate.add<RigidBody>();
    body.setUseGravity(false);
    SceneObject& far = rig.tw.object("far");
    far.transform().setPosition(Vec3(30, 2, -3));
    far.add<BoxCollider>();
    auto& farBody = far.add<RigidBody>();
    farBody.setUseGravity(false);

    auto& e = rig.add();
    e.cubesInRow = 0;
    rig.tw.frames(5);
    EXPECT_FALSE(rig.building.activeSelf());
    EXPECT_TRUE(rig.blocks().empty());
    EXPECT_GT(body.velocity().x, 0.1f) << "pushed away from the building";
    EXPECT_GT(body.velocity().y, 0.0f) << "the upward modifier lifts it";
    EXPECT_EQ(farBody.velocity(), Vec3(0)) << "beyond the radius";
}

TEST(ExplosionBuilding, TouchingTheFloorAfterReactivationAddsASecondSet) {
    BuildingRig rig;
    auto& trigger = rig.building.add<BoxCollider>();
    trigger.setTrigger(true);
    rig.building.add<RigidBody>().setKinematic(true);
    rig.add();
    rig.tw.frame();
    ASSERT_EQ(rig.blocks().size(), 125u);

    SceneObject& floor = rig.tw.object("Floor");
    floor.transform().setPosition(Vec3(10, 2, -3));
    floor.add<BoxCollider>().setSize(Vec3(20, 0.5f, 20));
    rig.tw.frames(5);
    EXPECT_EQ(rig.blocks().size(), 125u) << "an exploded building senses nothing";

    rig.building.setActive(true);
    rig.tw.frames(5);
    EXPECT_EQ(rig.blocks().size(), 250u);
    EXPECT_FALSE(rig.building.activeSelf());
}

TEST(ExplosionBuilding, OtherObjectsDoNotSetItOff) {
    BuildingRig rig;
    auto& e = rig.add();
    e.cubesInRow = 1;
    rig.tw.frame();
    rig.building.setActive(true);
    SceneObject& wall = rig.tw.object("Wall");
    auto& c = wall.add<BoxCollider>();
    e.onTriggerEnter(c);
    EXPECT_EQ(rig.blocks().size(), 1u);
    EXPECT_TRUE(rig.building.activeSelf());
}

// A building without its broken-inside material (one material, or no renderer at all) still
// blows apart; its blocks keep the plain default look instead of reading past the list.
TEST(ExplosionBuilding, WithoutASecondMaterialTheBlocksKeepTheDefaultLook) {
    for (int materials : {1, 0, -1}) {  // -1: no renderer on the building
        SCOPED_TRACE(materials);
        test::TestWorld tw{kFrame};
        SceneObject& building = tw.object("building");
        if (materials >= 0) {
            auto& renderer = building.add<MeshRenderer>();
            renderer.materials.assign(static_cast<size_t>(materials),
                                      Material{Vec4(0.8f, 0.8f, 0.8f, 1), Vec3(0)});
        }
        auto& e = building.add<ExplosionBuilding>();
        e.cubesInRow = 2;
        tw.frame();
        EXPECT_FALSE(building.activeSelf());
        auto blocks = objectsNamed(tw.world(), "Cube");
        ASSERT_EQ(blocks.size(), 8u);
        for (SceneObject* b : blocks) {
            const MeshRenderer* r = b->component<MeshRenderer>();
            ASSERT_TRUE(r);
            ASSERT_EQ(r->materials.size(), 1u);
            EXPECT_EQ(r->materials[0], Material{});
        }
    }
}

// The blocks are debris: made side by side, they do not start out pushing each other apart,
// and no pile of them keeps the simulation busy. They fly, land on the ground and sleep.
TEST(ExplosionBuilding, BlocksFlyApartWithoutTouchingEachOtherAndSleepOnTheGround) {
    BuildingRig rig;
    SceneObject& ground = rig.tw.object("ground");
    ground.transform().setPosition(Vec3(10, -0.5f, -3));
    ground.transform().setLocalScale(Vec3(100, 1, 100));
    ground.add<BoxCollider>();
    rig.add();
    PhysicsWorld& physics = PhysicsWorld::of(rig.tw.world());
    while (physics.stepCount() < 1)
        rig.tw.frame();
    auto blocks = rig.blocks();
    ASSERT_EQ(blocks.size(), 125u);
    EXPECT_EQ(physics.touchingPairCount(), 0u) << "no block touches another";
    for (SceneObject* b : blocks)
        EXPECT_TRUE(b->component<RigidBody>()->isDebris());

    rig.tw.seconds(10);
    int asleep = 0;
    float spread = 0;
    for (SceneObject* b : blocks) {
        asleep += b->component<RigidBody>()->isSleeping();
        const Vec3 p = b->transform().position();
        EXPECT_GT(p.y, 0.05f) << "on the ground, not through it";
        EXPECT_LT(p.y, 0.2f) << "lying on the ground";
        spread = std::max(spread, glm::length(Vec3(p.x - 10, 0, p.z + 3)));
    }
    EXPECT_EQ(asleep, 125);
    EXPECT_GT(spread, 1.5f) << "the cube burst apart";
}
