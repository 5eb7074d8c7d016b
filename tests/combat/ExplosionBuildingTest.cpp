/*
 * Checks a building that bursts into a grid of small blocks on its first frame, hides itself and
 * pushes nearby bodies away. The early tests look at the blocks before physics moves them: their
 * number, places, material and what sets off a second burst. The later ones let physics run for
 * seconds and check that the pile spreads, settles and does not sink into itself. Blocks are found
 * by their name, "Cube", so that name is part of what is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "combat/CombatRig.h"
#include "combat/ExplosionBuilding.h"
#include "platform/core/Assets.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"

using namespace sb;

namespace {

// A frame shorter than a physics step, so the blocks are looked at where they were made.
constexpr float kFrame = 1.0f / 100.0f;

// The two materials differ in colour so that a test can tell which one the blocks took; they are
// expected to carry the second, the inside one.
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
    // Separate from the constructor because the building bursts on its first frame: colliders,
    // bodies and field values have to be in place before that.
    ExplosionBuilding& add() { return building.add<ExplosionBuilding>(); }

    std::vector<SceneObject*> blocks() { return objectsNamed(tw.world(), "Cube"); }
};

}  // namespace

TEST(ExplosionBuilding, DefaultsMakeACubeOfOneHundredTwentyFiveBlocksAroundTheObject) {
    BuildingRig rig;
    auto& e = rig.add();
    rig.tw.frame();
    // Guards the position checks below: once a physics step has run, the blocks may have left the
    // places where they were made.
    ASSERT_EQ(PhysicsWorld::of(rig.tw.world()).stepCount(), 0);

    EXPECT_FALSE(rig.building.activeSelf());
    EXPECT_FLOAT_EQ(e.cubesPivotDistance, 0.5f);
    EXPECT_EQ(e.cubesPivot, Vec3(0.5f));
    auto blocks = rig.blocks();
    ASSERT_EQ(blocks.size(), 125u);

    std::set<int> xs, ys, zs;  // centres in hundredths relative to the object
    for (SceneObject* b : blocks) {
        // Block i on each axis sits at i * 0.2 - 0.5 from the object, which gives -0.5, -0.3,
        // -0.1, 0.1 and 0.3. Five places on three axes make the 125 blocks.
        Vec3 d = b->transform().position() - Vec3(10, 2, -3);
        // Rounded to whole hundredths so that float noise cannot split one centre into two entries
        // of the set.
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
    // Without gravity, all the velocity seen later comes from the blast. The crate is 2 units away
    // and the far body 20.
    body.setUseGravity(false);
    SceneObject& far = rig.tw.object("far");
    far.transform().setPosition(Vec3(30, 2, -3));
    far.add<BoxCollider>();
    auto& farBody = far.add<RigidBody>();
    farBody.setUseGravity(false);

    auto& e = rig.add();
    // Set before the first frame, which is when the building bursts. Zero per row makes no blocks,
    // yet hiding and pushing must still happen.
    e.cubesInRow = 0;
    // Frames are shorter than a physics step here, so one frame might not be enough for the push
    // to show.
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
    // Placed right on the building so that the two overlap. While the building is hidden this must
    // have no effect; once it is active again, the touch adds 125 to the first 125.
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
    // One block per row makes a single block, so a second burst would show as 2.
    e.cubesInRow = 1;
    rig.tw.frame();
    rig.building.setActive(true);
    SceneObject& wall = rig.tw.object("Wall");
    auto& c = wall.add<BoxCollider>();
    // Called directly, so the refusal rests on the other object's name and not on whether physics
    // reports the touch.
    e.onTriggerEnter(c);
    EXPECT_EQ(rig.blocks().size(), 1u);
    EXPECT_TRUE(rig.building.activeSelf());
}

// A building without its broken-inside material (one material, or no renderer at all) still
// blows apart; its blocks keep the plain default look instead of reading past the list.
TEST(ExplosionBuilding, WithoutASecondMaterialTheBlocksKeepTheDefaultLook) {
    // The second material is the one wanted, so a list of one, an empty list and a missing
    // renderer all lack it. Two per row keep it to 2 * 2 * 2 = 8 blocks.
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

// The blocks are made side by side, touching: they meet each other from their first step on,
// fly, land on the ground or on each other and sleep.
TEST(ExplosionBuilding, BlocksFlyApartTouchingEachOtherAndSleepOnTheGround) {
    BuildingRig rig;
    SceneObject& ground = rig.tw.object("ground");
    ground.transform().setPosition(Vec3(10, -0.5f, -3));
    // A unit box scaled to height 1 and centred at -0.5 has its top at y = 0, so heights below are
    // heights above the ground.
    ground.transform().setLocalScale(Vec3(100, 1, 100));
    ground.add<BoxCollider>();
    rig.add();
    PhysicsWorld& physics = PhysicsWorld::of(rig.tw.world());
    // A frame is shorter than a physics step, so several may pass before the first step. Stopping
    // right after it catches the blocks while they still touch.
    while (physics.stepCount() < 1)
        rig.tw.frame();
    auto blocks = rig.blocks();
    ASSERT_EQ(blocks.size(), 125u);
    // A 5 by 5 by 5 grid has 3 * 4 * 25 = 300 pairs that share a face, so 125 is a loose lower
    // bound.
    EXPECT_GT(physics.touchingPairCount(), 125u) << "neighbouring blocks touch";

    rig.tw.seconds(10);
    int asleep = 0;
    float spread = 0;
    for (SceneObject* b : blocks) {
        asleep += b->component<RigidBody>()->isSleeping();
        const Vec3 p = b->transform().position();
        // A block is 0.2 wide, so its centre rests at 0.1; half of that leaves room for slight
        // sinking but not for falling through.
        EXPECT_GT(p.y, 0.05f) << "on the ground, not through it";
        EXPECT_LT(p.y, 1.0f) << "lying on the ground or on a low pile";
        // Measured on the ground plane from the building's place at x = 10, z = -3. The outermost
        // centres start about 0.71 away, so 1.5 is more than double.
        spread = std::max(spread, glm::length(Vec3(p.x - 10, 0, p.z + 3)));
    }
    EXPECT_GE(asleep, 113) << "nine in ten at rest";
    EXPECT_GT(spread, 1.5f) << "the cube burst apart";
}

namespace {

// How deep two boxes sit inside each other: the smallest overlap along the axes that can
// separate them (their face normals and the cross products of their edges); 0 when apart.
float penetration(const SceneObject& a, const SceneObject& b) {
    // The columns of a rotation matrix are the box's own axes in world space, so ra[i] and rb[i]
    // are the face normals.
    const glm::mat3 ra = glm::mat3_cast(a.transform().rotation());
    const glm::mat3 rb = glm::mat3_cast(b.transform().rotation());
    // Half the scale is half the edge only for unit boxes, so this fits objects whose size comes
    // from their scale alone.
    const Vec3 ha = a.transform().lossyScale() * 0.5f;
    const Vec3 hb = b.transform().lossyScale() * 0.5f;
    const Vec3 d = b.transform().position() - a.transform().position();
    std::vector<Vec3> axes;
    for (int i = 0; i < 3; ++i) {
        axes.push_back(ra[i]);
        axes.push_back(rb[i]);
        for (int j = 0; j < 3; ++j) {
            const Vec3 c = glm::cross(ra[i], rb[j]);
            // Nearly parallel edges give a cross product close to zero, which has no usable
            // direction and would spoil the normalizing. The face normals already cover that case.
            if (glm::length(c) > 1e-4f) axes.push_back(glm::normalize(c));
        }
    }
    float depth = std::numeric_limits<float>::max();
    for (const Vec3& axis : axes) {
        // The reach is how far both boxes extend along the axis together. What it exceeds the
        // distance between the centres by is the overlap on that axis.
        float reach = 0;
        for (int i = 0; i < 3; ++i)
            reach +=
                ha[i] * std::abs(glm::dot(ra[i], axis)) + hb[i] * std::abs(glm::dot(rb[i], axis));
        depth = std::min(depth, reach - std::abs(glm::dot(d, axis)));
        // One axis without overlap is enough to prove the boxes apart, so the rest need no look.
        if (depth <= 0) return 0;
    }
    return depth;
}

}  // namespace

TEST(ExplosionBuilding, PenetrationMeasuresBoxesInsideEachOther) {
    test::TestWorld tw;
    SceneObject& a = tw.object("a");
    SceneObject& b = tw.object("b");
    b.transform().setPosition(Vec3(0.9f, 0, 0));
    // Two unit boxes reach 0.5 + 0.5 = 1 along x, and 1 - 0.9 = 0.1.
    EXPECT_NEAR(penetration(a, b), 0.1f, 1e-5f) << "side by side, 10 cm in";
    b.transform().setPosition(Vec3(1.1f, 0, 0));
    EXPECT_EQ(penetration(a, b), 0.0f) << "apart";
    // Turned by 45 degrees the box reaches 0.7071 along x instead of 0.5, so the same 1.1 that was
    // apart before now overlaps by about 0.107.
    b.transform().setRotation(math::euler(0, 45, 0));
    b.transform().setPosition(Vec3(1.1f, 0, 0));
    EXPECT_NEAR(penetration(a, b), 0.5f + 0.7071f - 1.1f, 1e-4f) << "a corner turned in";
}

// The city's kiosk in pieces, blown apart on the ground: its blocks land on each other, none
// sinks into another, and the heap comes to rest.
TEST(ExplosionBuilding, AKiosksBlocksPileUpWithoutSinkingIntoEachOtherAndComeToRest) {
    // The content root is shared by the whole process, so it is remembered here and put back at
    // the end for the tests that follow.
    const auto before = Assets::contentRoot();
    Assets::setContentRoots(test::contentRoots());
    test::TestWorld tw;
    SceneObject& ground = tw.object("ground");
    ground.transform().setPosition(Vec3(0, -0.5f, 0));
    ground.transform().setLocalScale(Vec3(200, 1, 200));
    ground.add<BoxCollider>();
    std::string error;
    auto rubble = Assets::load<Prefab>("prefabs/city/kiosk_rubble.json", error);
    ASSERT_TRUE(rubble) << error;
    ASSERT_TRUE(instantiate(tw.world(), rubble, Vec3(0, 1.5f, 0), math::identity()));
    tw.frame();
    const auto blocks = objectsNamed(tw.world(), "Cube");
    ASSERT_EQ(blocks.size(), 125u);

    tw.seconds(5);
    float deepest = 0;
    int sunk = 0;
    // Starting j at i + 1 visits each of the 7750 pairs once and never compares a block with
    // itself.
    for (size_t i = 0; i < blocks.size(); ++i) {
        for (size_t j = i + 1; j < blocks.size(); ++j) {
            const float depth = penetration(*blocks[i], *blocks[j]);
            deepest = std::max(deepest, depth);
            // The comparison adds 1 or 0, so this counts pairs. 2 cm is allowed because resting
            // contacts may overlap a little.
            sunk += depth > 0.02f;
        }
    }
    EXPECT_EQ(sunk, 0) << "pairs of blocks more than 2 cm inside each other; deepest " << deepest
                       << " m";

    // Sinking is measured after five seconds, rest only after ten, which gives the heap time to
    // fall asleep. 113 of 125 is just over nine in ten.
    tw.seconds(5);
    int asleep = 0;
    for (SceneObject* b : blocks) {
        asleep += b->component<RigidBody>()->isSleeping();
        EXPECT_GT(b->transform().position().y, 0.2f) << "above the ground, not in it";
    }
    EXPECT_GE(asleep, 113) << "nine in ten asleep ten seconds after the blast";
    Assets::setContentRoot(before);
}
