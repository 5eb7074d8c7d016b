// Ray casts and sphere overlaps: nearest hits, layer masks, triggers, order, bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "PhysicsFixture.h"

namespace sb::test {
namespace {

using QueryTest = PhysicsFixture;

TEST_F(QueryTest, RayReturnsTheNearestHitWithPointNormalAndDistance) {
    box("far", {0, 0, 10}, 2.0f, 0);
    SceneObject& nearBox = box("near", {0, 0, 5}, 2.0f, 1.0f);
    box("behind", {0, 0, -5}, 2.0f, 0);
    auto hit = physics().raycast({0, 0, 0}, {0, 0, 3});  // the direction need not be unit
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &nearBox);
    EXPECT_EQ(hit->collider, nearBox.component<Collider>());
    EXPECT_EQ(hit->rigidBody, nearBox.component<RigidBody>());
    EXPECT_NEAR(hit->distance, 4.0f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 4.0f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
    EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 0, 1}, 3.5f)) << "shorter than the distance";
    EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 1, 0}));
}

TEST_F(QueryTest, RayIgnoresLayersOutsideItsMask) {
    SceneObject& glass = box("glass", {0, 0, 3}, 1.0f, 0);
    glass.setLayer(8);
    SceneObject& wall = box("wall", {0, 0, 6}, 1.0f, 0);
    wall.setLayer(9);
    const Vec3 from(0), ahead(0, 0, 1);
    EXPECT_EQ(physics().raycast(from, ahead)->object, &glass);
    EXPECT_EQ(physics().raycast(from, ahead, 100, ~layerBit(8))->object, &wall);
    EXPECT_EQ(physics().raycast(from, ahead, 100, layerBit(9))->object, &wall);
    EXPECT_FALSE(physics().raycast(from, ahead, 100, layerBit(0)));
    EXPECT_FALSE(physics().raycast(from, ahead, 100, 0)) << "an empty mask hits nothing";
    // The layer is read at the time of the query.
    wall.setLayer(0);
    EXPECT_EQ(physics().raycast(from, ahead, 100, layerBit(0))->object, &wall);
}

TEST_F(QueryTest, LayersOutsideTheRangeCountAsLayerZero) {
    EXPECT_EQ(layerBit(-1), 1u);
    EXPECT_EQ(layerBit(32), 1u);
    EXPECT_EQ(layerBit(31), 0x80000000u);
    SceneObject& odd = box("odd", {0, 0, 3}, 1.0f, 0);
    odd.setLayer(40);
    EXPECT_EQ(physics().raycast({0, 0, 0}, {0, 0, 1}, 10, layerBit(0))->object, &odd);
}

TEST_F(QueryTest, RayMeetsAPartOfACompoundAndItsLayer) {
    SceneObject& car = tw.object("car");
    car.add<RigidBody>().setKinematic(true);
    SceneObject& front = tw.object("front", &car);
    front.transform().setLocalPosition({0, 0, 2});
    front.add<BoxCollider>();
    front.setLayer(3);
    SceneObject& back = tw.object("back", &car);
    back.transform().setLocalPosition({0, 0, -2});
    back.add<SphereCollider>();
    auto hit = physics().raycast({0, 0, 10}, {0, 0, -1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &front);
    EXPECT_EQ(hit->rigidBody, car.component<RigidBody>());
    hit = physics().raycast({0, 0, 10}, {0, 0, -1}, 100, ~layerBit(3));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &back);
    EXPECT_NEAR(hit->distance, 11.5f, 1e-3f);
}

TEST_F(QueryTest, TriggersCountUnlessLeftOut) {
    SceneObject& zone = box("zone", {0, 0, 3}, 1.0f, 0);
    zone.component<Collider>()->setTrigger(true);
    box("wall", {0, 0, 6}, 1.0f, 0);
    EXPECT_EQ(physics().raycast({0, 0, 0}, {0, 0, 1})->object->name(), "zone");
    EXPECT_EQ(physics().raycast({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, false)->object->name(),
              "wall");
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs)
            out.push_back(c->name());
        return out;
    };
    EXPECT_EQ(names(physics().overlapSphere({0, 0, 4.5f}, 2)),
              (std::vector<std::string>{"zone", "wall"}));
    EXPECT_EQ(names(physics().overlapSphere({0, 0, 4.5f}, 2, kAllLayers, false)),
              (std::vector<std::string>{"wall"}));
}

TEST_F(QueryTest, RayStartingInsideAColliderPassesOutOfIt) {
    SceneObject& cube = box("cube", {0, 0, 0}, 2.0f, 1.0f);
    body(cube).setKinematic(true);
    SceneObject& ball = tw.object("ball");
    ball.transform().setPosition({10, 0, 0});
    ball.add<SphereCollider>();
    SceneObject& pill = tw.object("pill");
    pill.transform().setPosition({20, 0, 0});
    pill.add<CapsuleCollider>().setDirection(2);
    for (SceneObject* self : {&cube, &ball, &pill}) {
        box("beyond", self->transform().position() + Vec3(0, 0, 5), 1.0f, 0);
        for (Vec3 dir : {Vec3(0, 0, 1), Vec3(0, 0, -1), Vec3(0, 1, 0)}) {
            auto hit = physics().raycast(self->transform().position(), dir, 4.0f);
            EXPECT_FALSE(hit) << self->name() << " hit from inside";
        }
        auto hit = physics().raycast(self->transform().position(), {0, 0, 1});
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->object->name(), "beyond");
        EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    }
}

// Bullet's exact ray test on a box takes some rays that run past one of its ends, close to the
// line of a side face, for a hit on that face's plane beyond the box. Where the box stands
// turned, its bounding box lets such rays through to that test: a car's look-ahead would stop
// for nothing, a shot would hit air. They meet nothing; rays that do meet the box still hit it.
TEST_F(QueryTest, RayPassingBesideATurnedBoxDoesNotHitIt) {
    SceneObject& car = tw.object("car");
    car.transform().setRotation(math::angleAxis(15, math::kUp));
    car.transform().setLocalScale({1.8f, 1.35f, 4.3f});
    car.add<BoxCollider>();
    struct Case {
        Vec3 from;
        float headingDegrees;
        bool hits;
    };
    const Case cases[] = {
        {{-1, 0, 1.5f}, 20, false},  // past its end, along its side
        {{-1, 0, 1.5f}, 25, false},      {{-1, 0, 1.5f}, 30, false}, {{1, 0, -1.5f}, 205, false},
        {{-1, 0, 1}, 190, false},        {{-4, 0, 0}, 90, true},  // at its side
        {{-2.07f, 0, -7.73f}, 15, true},                          // along its length, at its end
    };
    for (const Case& c : cases) {
        const float a = glm::radians(c.headingDegrees);
        const Vec3 dir(std::sin(a), 0, std::cos(a));
        auto hit = physics().raycast(c.from, dir, 10);
        const std::string what =
            fmt::format("heading {} from ({}, {})", c.headingDegrees, c.from.x, c.from.z);
        if (!c.hits) {
            EXPECT_FALSE(hit) << what << " hit at " << hit->distance;
            continue;
        }
        ASSERT_TRUE(hit) << what;
        // Where it arrives lies on the box's surface.
        const Vec3 local = glm::inverse(car.transform().rotation()) * hit->point;
        const Vec3 outside = glm::max(glm::abs(local) - Vec3(0.9f, 0.675f, 2.15f), Vec3(0));
        EXPECT_LT(glm::length(outside), 1e-3f) << what;
    }
}

TEST_F(QueryTest, SphereCastStopsWhereTheSphereFirstTouches) {
    SceneObject& wall = box("wall", {0, 0, 5}, 2.0f, 0);  // near face at z = 4
    box("behind", {0, 0, 9}, 2.0f, 0);
    auto hit = physics().sphereCast({0, 0, 0}, 0.5f, {0, 0, 2}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &wall);
    EXPECT_NEAR(hit->distance, 3.5f, 1e-2f) << "the centre stops a radius short of the face";
    EXPECT_NEAR(hit->point.z, 4.0f, 1e-2f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-2f);
    EXPECT_FALSE(physics().sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 3.4f)) << "short of it";
    EXPECT_FALSE(physics().sphereCast({0, 0, 0}, 0.5f, {0, 1, 0}, 20)) << "another way";
}

TEST_F(QueryTest, SphereCastCatchesWhatARaySlipsPast) {
    // A post beside the line: a ray down the middle misses it, a fat sphere does not.
    SceneObject& post = box("post", {0.8f, 0, 3}, 0.4f, 0);
    EXPECT_FALSE(physics().raycast({0, 0, 0}, {0, 0, 1}, 10));
    auto hit = physics().sphereCast({0, 0, 0}, 0.7f, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &post);
    EXPECT_LT(hit->distance, 3.0f);
    EXPECT_FALSE(physics().sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 10)) << "a thin one slips by";
}

TEST_F(QueryTest, SphereCastHonoursMaskTriggersAndCompoundParts) {
    SceneObject& zone = box("zone", {0, 0, 3}, 1.0f, 0);
    zone.component<Collider>()->setTrigger(true);
    SceneObject& glass = box("glass", {0, 0, 6}, 1.0f, 0);
    glass.setLayer(8);
    SceneObject& car = tw.object("car");
    car.add<RigidBody>().setKinematic(true);
    car.transform().setPosition({0, 0, 10});
    SceneObject& front = tw.object("front", &car);
    front.transform().setLocalPosition({0, 0, -1});
    front.add<BoxCollider>();
    SceneObject& back = tw.object("back", &car);
    back.transform().setLocalPosition({0, 0, 1});
    back.add<SphereCollider>();
    const Vec3 from(0), ahead(0, 0, 1);
    EXPECT_EQ(physics().sphereCast(from, 0.2f, ahead, 50)->object, &zone);
    EXPECT_EQ(physics().sphereCast(from, 0.2f, ahead, 50, kAllLayers, false)->object, &glass);
    auto hit = physics().sphereCast(from, 0.2f, ahead, 50, ~layerBit(8), false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &front);
    EXPECT_EQ(hit->rigidBody, car.component<RigidBody>());
    EXPECT_FALSE(physics().sphereCast(from, 0.2f, ahead, 50, layerBit(3)));
    // A body none of whose parts is on the mask's layers is no obstacle: the wall behind the
    // car is met through it, by a sphere and by a ray.
    box("wall", {0, 0, 20}, 1.0f, 0).setLayer(3);
    hit = physics().sphereCast(from, 0.2f, ahead, 50, layerBit(3));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "wall");
    EXPECT_NEAR(hit->distance, 19.3f, 1e-3f);
    hit = physics().raycast(from, ahead, 50, layerBit(3));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "wall");
    EXPECT_NEAR(hit->distance, 19.5f, 1e-3f);
}

TEST_F(QueryTest, BadSphereCastsFindNothing) {
    box("b", {0, 0, 0}, 10.0f, 0);
    const float nan = NAN;
    const Vec3 from(0, 0, -20), ahead(0, 0, 1);
    EXPECT_TRUE(physics().sphereCast(from, 1, ahead, 100));
    EXPECT_FALSE(physics().sphereCast({nan, 0, 0}, 1, ahead, 100));
    EXPECT_FALSE(physics().sphereCast(from, nan, ahead, 100));
    EXPECT_FALSE(physics().sphereCast(from, -1, ahead, 100));
    EXPECT_FALSE(physics().sphereCast(from, 1, {0, 0, 0}, 100));
    EXPECT_FALSE(physics().sphereCast(from, 1, ahead, -5));
    EXPECT_FALSE(physics().sphereCast(from, 1, ahead, nan));
    EXPECT_FALSE(physics().sphereCast(from, 1, ahead, 100, 0)) << "an empty mask hits nothing";
    EXPECT_TRUE(physics().sphereCast(from, 0, ahead, 100)) << "radius 0 is a ray";
}

TEST_F(QueryTest, QueriesSeeCollidersAddedThisFrame) {
    steps(1);
    SceneObject& b = box("new", {0, 0, 0}, 1.0f, 1.0f);
    b.transform().setPosition({4, 0, 0});  // placed after the collider was added
    auto hit = physics().raycast({4, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &b);
    EXPECT_EQ(physics().overlapSphere({4, 0, 0}, 0.1f).size(), 1u);
}

// raycastPlaced reads Bullet as it stands: a collider made this frame is not met until the
// step places it, and reading places nothing (it is still unmet after the read).
TEST_F(QueryTest, APlacedOnlyRayMeetsNewCollidersOnlyOnceAStepPlacedThem) {
    SceneObject& old = box("old", {0, 0, 8}, 1.0f, 0);
    steps(1);
    SceneObject& fresh = box("new", {0, 0, 4}, 1.0f, 0);
    for (int read = 0; read < 2; ++read) {
        auto placed = physics().raycastPlaced({0, 0, 0}, {0, 0, 1}, 20);
        ASSERT_TRUE(placed) << "read " << read;
        EXPECT_EQ(placed->object, &old) << "read " << read;
    }
    EXPECT_TRUE(physics().prepareForQueries()) << "the new collider still waits";
    auto now = physics().raycast({0, 0, 0}, {0, 0, 1}, 20);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->object, &fresh);
    steps(1);
    EXPECT_FALSE(physics().prepareForQueries()) << "nothing waits after the step";
    auto placed = physics().raycastPlaced({0, 0, 0}, {0, 0, 1}, 20);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->object, &fresh);
    EXPECT_NEAR(placed->distance, 3.5f, 1e-3f);
    EXPECT_FALSE(physics().raycastPlaced({0, 0, 0}, {0, 0, 1}, 3.0f)) << "shorter";
    EXPECT_FALSE(physics().raycastPlaced({0, 0, 0}, {0, 0, 0}, 20)) << "no direction";
}

// The count of colliders on objects of a name follows colliders coming and going, objects
// turned off and on and renamed either way, from before the first ask and after it.
TEST_F(QueryTest, CollidersOnObjectsOfANameAreCountedAsTheyComeGoAndAreRenamed) {
    const std::string kName = "model";
    SceneObject& a = box(kName, {0, 0, 0}, 1.0f, 0);
    a.add<SphereCollider>();  // two colliders on one object count twice
    SceneObject& b = box("other", {5, 0, 0}, 1.0f, 0);
    EXPECT_EQ(physics().collidersOnObjectsNamed(kName), 2);
    EXPECT_EQ(physics().collidersOnObjectsNamed("nobody"), 0);
    SceneObject& c = box(kName, {9, 0, 0}, 1.0f, 1.0f);
    EXPECT_EQ(physics().collidersOnObjectsNamed(kName), 3) << "added after the first ask";
    c.setActive(false);
    EXPECT_EQ(physics().collidersOnObjectsNamed(kName), 2) << "its object turned off";
    b.setName(kName);
    EXPECT_EQ(physics().collidersOnObjectsNamed(kName), 3) << "renamed to the name";
    a.setName("renamed");
    EXPECT_EQ(physics().collidersOnObjectsNamed(kName), 1) << "renamed away";
    a.setName(kName);
    c.setActive(true);
    EXPECT_EQ(physics().collidersOnObjectsNamed(kName), 4);
    tw->destroy(*a.component<SphereCollider>());
    steps(1);
    EXPECT_EQ(physics().collidersOnObjectsNamed(kName), 3) << "one collider destroyed";
    tw->destroy(a);
    steps(1);
    EXPECT_EQ(physics().collidersOnObjectsNamed(kName), 2) << "its object destroyed";
    EXPECT_EQ(physics().collidersOnObjectsNamed("renamed"), 0);
}

TEST_F(QueryTest, OverlapSphereLeavesOutWhatWasDestroyedThisFrame) {
    SceneObject& gone = box("gone", {0, 0, 0});
    box("kept", {0, 0, 1.5f});
    steps(1);
    tw->destroy(gone);  // removed at the end of the frame; a blast before then must not see it
    const auto found = physics().overlapSphere({0, 0, 0.75f}, 2);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->object().name(), "kept");
}

TEST_F(QueryTest, BadRaysAndSpheresFindNothing) {
    box("b", {0, 0, 0}, 10.0f, 0);
    const float nan = NAN;
    EXPECT_FALSE(physics().raycast({nan, 0, 0}, {0, 0, 1}));
    EXPECT_FALSE(physics().raycast({0, 0, -20}, {0, 0, 0}));
    EXPECT_FALSE(physics().raycast({0, 0, -20}, {0, nan, 1}));
    EXPECT_FALSE(physics().raycast({0, 0, -20}, {0, 0, 1}, -5));
    EXPECT_FALSE(physics().raycast({0, 0, -20}, {0, 0, 1}, nan));
    EXPECT_TRUE(physics().raycast({0, 0, -20}, {0, 0, 1}, INFINITY)) << "an endless ray is fine";
    EXPECT_TRUE(physics().overlapSphere({nan, 0, 0}, 1).empty());
    EXPECT_TRUE(physics().overlapSphere({0, 0, 0}, -1).empty());
    EXPECT_TRUE(physics().overlapSphere({0, 0, 0}, nan).empty());
    EXPECT_EQ(physics().overlapSphere({0, 0, 0}, 0).size(), 1u) << "a point inside";
}

TEST_F(QueryTest, OverlapSphereFindsWhatTouchesOrIsInsideAndHonoursTheMask) {
    ground();
    SceneObject& inside = box("inside", {0, 0.5f, 0}, 0.2f, 0.2f);
    SceneObject& edge = box("edge", {0, 0.5f, 3.05f}, 0.2f, 0.2f);
    box("outside", {0, 0.5f, 3.5f}, 0.2f, 0.2f);
    SceneObject& masked = box("masked", {1, 0.5f, 0}, 0.2f, 0.2f);
    masked.setLayer(5);
    std::vector<Collider*> found = physics().overlapSphere({0, 0.5f, 0}, 3, ~layerBit(5));
    std::vector<std::string> names;
    for (Collider* c : found)
        names.push_back(c->name());
    EXPECT_EQ(names, (std::vector<std::string>{"ground", "inside", "edge"}));
    EXPECT_EQ(found[1], inside.component<Collider>());
    EXPECT_EQ(found[2], edge.component<Collider>());
}

TEST_F(QueryTest, OverlapSphereGivesTheSameOrderOnIdenticalRuns) {
    auto run = [](std::vector<std::string>& out) {
        TestWorld w(Time::kPhysicsStep);
        SceneObject& g = w.object("ground");
        g.transform().setPosition({0, -0.5f, 0});
        g.transform().setLocalScale({50, 1, 50});
        g.add<BoxCollider>();
        for (int i = 0; i < 125; ++i) {
            SceneObject& b = w.object("b" + std::to_string(i));
            b.transform().setPosition({w->random().range(-1.0f, 1.0f),
                                       w->random().range(0.2f, 3.0f),
                                       w->random().range(-1.0f, 1.0f)});
            b.transform().setLocalScale(Vec3(0.2f));
            b.add<BoxCollider>();
            b.add<RigidBody>().setMass(0.2f);
        }
        w.seconds(2);
        for (Collider* c : PhysicsWorld::of(w.world()).overlapSphere({0, 0.3f, 0}, 1.0f))
            out.push_back(c->name() + "@" + std::to_string(c->transform().position().y));
    };
    std::vector<std::string> first, second;
    run(first);
    run(second);
    EXPECT_GT(first.size(), 10u);
    EXPECT_EQ(first, second);
}

TEST_F(QueryTest, OverlapReturnsCompoundPartsOneByOne) {
    SceneObject& car = tw.object("car");
    car.add<RigidBody>().setKinematic(true);
    for (int i = 0; i < 3; ++i) {
        SceneObject& part = tw.object("part" + std::to_string(i), &car);
        part.transform().setLocalPosition({i * 3.0f, 0, 0});
        part.add<BoxCollider>();
    }
    std::vector<Collider*> found = physics().overlapSphere({1.5f, 0, 0}, 1.2f);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->name(), "part0");
    EXPECT_EQ(found[1]->name(), "part1");
    EXPECT_EQ(found[0]->attachedRigidbody(), car.component<RigidBody>());
}

// Each kind of shape, turned: a sphere touching it by a little is found, one missing it by a
// little is not.
TEST_F(QueryTest, OverlapSphereMeetsEachShapeWhereItReallyIs) {
    SceneObject& turned = tw.object("turned box");  // 2 m cube turned 45 degrees about Y
    turned.transform().setRotation(glm::angleAxis(glm::radians(45.0f), Vec3(0, 1, 0)));
    turned.add<BoxCollider>().setSize(Vec3(2));
    SceneObject& capsule = tw.object("capsule");  // along X, caps reaching x = -11.5 and -8.5
    capsule.transform().setPosition({-10, 0, 0});
    auto& cc = capsule.add<CapsuleCollider>();
    cc.setDirection(0);
    cc.setHeight(3);
    SceneObject& ball = tw.object("ball");
    ball.transform().setPosition({10, 0, 0});
    ball.add<SphereCollider>().setRadius(1);
    SceneObject& rider = tw.object("rider");  // a part of a turned body, away from its centre
    rider.transform().setPosition({0, 0, 10});
    rider.transform().setRotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1)));
    rider.add<RigidBody>().setKinematic(true);
    SceneObject& arm = tw.object("arm", &rider);
    arm.transform().setLocalPosition({2, 0, 0});  // at (0, 2, 10) once turned
    arm.add<BoxCollider>();
    SceneObject& hub = tw.object("hub", &rider);
    hub.add<BoxCollider>();

    struct Case {
        Vec3 centre;
        float radius;
        const char* found;  // "" for nothing
    };
    const Case cases[] = {
        {{1.8f, 0, 0}, 0.45f, "turned box"},  // its corner points at +X
        {{1.2f, 0, 1.2f}, 0.6f, ""},          // a face, 0.7 m away
        {{1.2f, 0, 1.2f}, 0.75f, "turned box"},
        {{-8.1f, 0, 0}, 0.45f, "capsule"},  // beyond the cap along its axis
        {{-10, 1.0f, 0}, 0.45f, ""},        // beside the straight part, 0.5 m away
        {{-10, 1.0f, 0}, 0.55f, "capsule"},
        {{10, 0, 1.5f}, 0.45f, ""},
        {{10, 0, 1.5f}, 0.55f, "ball"},
        {{0, 3.0f, 10}, 0.45f, ""},  // above the arm
        {{0, 3.0f, 10}, 0.55f, "arm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.centre.x << " " << c.centre.y << " " << c.centre.z << " r " << c.radius);
        std::vector<Collider*> found = physics().overlapSphere(c.centre, c.radius);
        if (*c.found == 0) {
            EXPECT_TRUE(found.empty());
        } else {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0]->name(), c.found);
        }
    }
}

// Colliders added since the last step are tested one by one until the step places them: every
// kind of query must answer the same before and after.
TEST_F(QueryTest, NewCollidersAnswerAsTheyWillOncePlaced) {
    SceneObject& turned = tw.object("turned box");
    turned.transform().setPosition({0, 0, 6});
    turned.transform().setRotation(glm::angleAxis(glm::radians(30.0f), Vec3(0, 1, 0)));
    turned.add<BoxCollider>().setSize(Vec3(2));
    SceneObject& ball = tw.object("ball");
    ball.transform().setPosition({3, 0, 6});
    ball.add<SphereCollider>().setRadius(0.8f);
    ball.add<RigidBody>().setUseGravity(false);
    SceneObject& sensor = tw.object("sensor");
    sensor.transform().setPosition({-3, 0, 6});
    auto& capsule = sensor.add<CapsuleCollider>();
    capsule.setHeight(3);
    capsule.setTrigger(true);
    SceneObject& car = tw.object("car");
    car.transform().setPosition({0, 0, -6});
    car.add<RigidBody>().setKinematic(true);
    for (int i = 0; i < 2; ++i) {
        SceneObject& part = tw.object(i ? "rear" : "front", &car);
        part.transform().setLocalPosition({0, 0, i ? -1.5f : 1.5f});
        part.add<BoxCollider>();
        part.setLayer(i ? 4 : 0);
    }

    auto answers = [&] {
        std::vector<std::string> out;
        auto hit = [&](const std::optional<RaycastHit>& h) {
            if (!h) return std::string("-");
            return fmt::format("{} {} {:.3f} {:.3f},{:.3f},{:.3f} {:.3f},{:.3f},{:.3f}",
                               h->object->name(), h->rigidBody ? h->rigidBody->name() : "none",
                               h->distance, h->point.x, h->point.y, h->point.z, h->normal.x,
                               h->normal.y, h->normal.z);
        };
        struct Ray {
            Vec3 from, dir;
            uint32_t mask;
            bool triggers;
        };
        const Ray rays[] = {
            {{0, 0, 0}, {0, 0, 1}, kAllLayers, true},
            {{3, 5, 6}, {0, -1, 0}, kAllLayers, true},
            {{-3, 0, 0}, {0, 0, 1}, kAllLayers, true},
            {{-3, 0, 0}, {0, 0, 1}, kAllLayers, false},
            {{0, 0, 6}, {0, 0, 1}, kAllLayers, true},
            {{0, 0, 0}, {0, 0, -1}, kAllLayers, true},
            {{0, 0, -20}, {0, 0, 1}, kAllLayers, true},
            {{0, 0, -20}, {0, 0, 1}, layerBit(0), true},
            {{-10, 0, 6}, {1, 0, 0.05f}, kAllLayers, true},
            {{0, 3, 6}, {0, 0, 1}, kAllLayers, true},
        };
        for (const Ray& r : rays) {
            out.push_back("ray " + hit(physics().raycast(r.from, r.dir, 50, r.mask, r.triggers)));
            out.push_back("sweep " +
                          hit(physics().sphereCast(r.from, 0.5f, r.dir, 50, r.mask, r.triggers)));
        }
        for (const Vec3& centre :
             {Vec3(0, 0, 6), Vec3(1.6f, 0, 6), Vec3(0, 0, -6), Vec3(-3, 2, 6)}) {
            for (bool triggers : {true, false}) {
                std::string names = "overlap";
                for (Collider* c : physics().overlapSphere(centre, 1.2f, ~layerBit(4), triggers))
                    names += " " + c->name();
                out.push_back(names);
            }
        }
        return out;
    };
    const std::vector<std::string> before = answers();
    EXPECT_EQ(physics().bodyCount(), 0) << "nothing built for the queries";
    steps(1);
    ASSERT_EQ(physics().bodyCount(), 2);
    EXPECT_EQ(before, answers());
}

TEST_F(QueryTest, ANewColliderMovedOrResizedIsMetWhereItIsNow) {
    steps(1);
    SceneObject& b = box("new", {0, 0, 0}, 1.0f, 0);
    ASSERT_TRUE(physics().raycast({0, 5, 0}, {0, -1, 0}));
    b.transform().setPosition({4, 0, 0});
    EXPECT_FALSE(physics().raycast({0, 5, 0}, {0, -1, 0})) << "gone from where it was";
    EXPECT_TRUE(physics().raycast({4, 5, 0}, {0, -1, 0}));
    SceneObject& holder = tw.object("holder");
    b.transform().setParent(&holder.transform());
    holder.transform().setPosition({0, 0, 10});  // moves the new collider with it
    EXPECT_TRUE(physics().raycast({4, 5, 10}, {0, -1, 0}));
    EXPECT_TRUE(physics().overlapSphere({4, 0, 11.2f}, 0.5f).empty());
    b.component<BoxCollider>()->setSize(Vec3(3));
    EXPECT_EQ(physics().overlapSphere({4, 0, 11.2f}, 0.5f).size(), 1u) << "grown";
    tw->destroy(b);
    steps(1);
    EXPECT_FALSE(physics().raycast({4, 5, 10}, {0, -1, 0}));
}

// A car-like kinematic body: its one box three metres ahead of nothing, 4.3 m long, turned
// about the vertical by `yaw` degrees.
SceneObject& carAt(TestWorld& tw, const std::string& name, const Vec3& at, float yaw) {
    SceneObject& car = tw.object(name);
    car.transform().setPositionAndRotation(at, math::euler(0, yaw, 0));
    car.add<RigidBody>().setKinematic(true);
    SceneObject& hull = tw.object(name + "-hull", &car);
    auto& box = hull.add<BoxCollider>();
    box.setSize({1.8f, 1.35f, 4.3f});
    box.setCenter({0, 0.775f, 0});
    return car;
}

// A ray that meets a collider on a body is never one rayMayMeetBody rules out, among scenery,
// cars turned every way and moved by code, bodies of other shapes and a body not yet in the
// simulation; most rays that meet only scenery or nothing are ruled out.
TEST_F(QueryTest, RayMayMeetBodyRulesOutOnlyRaysThatMeetNoBody) {
    ground();
    Random& rnd = tw->random();
    for (int i = 0; i < 20; ++i)
        box("wall" + std::to_string(i), {rnd.range(-40.0f, 40.0f), 1, rnd.range(-40.0f, 40.0f)},
            rnd.range(2.0f, 4.0f), 0);
    std::vector<SceneObject*> cars;
    for (int i = 0; i < 15; ++i)
        cars.push_back(&carAt(tw, "car" + std::to_string(i),
                              {rnd.range(-40.0f, 40.0f), 0, rnd.range(-40.0f, 40.0f)},
                              rnd.range(0.0f, 360.0f)));
    for (int i = 0; i < 4; ++i) {
        SceneObject& ball = tw.object("ball" + std::to_string(i));
        ball.transform().setPosition({rnd.range(-40.0f, 40.0f), 1, rnd.range(-40.0f, 40.0f)});
        ball.add<SphereCollider>();
        ball.add<RigidBody>().setUseGravity(false);
    }
    SceneObject& pole = tw.object("pole");
    pole.transform().setPosition({5, 1, 5});
    pole.add<CapsuleCollider>();
    pole.add<RigidBody>().setKinematic(true);
    steps(1);
    int ruledOut = 0, bodyHits = 0;
    for (int round = 0; round < 4; ++round) {
        if (round == 3) box("new", {0, 1, 0}, 3.0f, 1.0f);  // queries meet it before it joins
        for (int i = 0; i < 500; ++i) {
            const Vec3 from(rnd.range(-45.0f, 45.0f), rnd.range(0.2f, 3.0f),
                            rnd.range(-45.0f, 45.0f));
            const Vec3 dir(rnd.range(-1.0f, 1.0f), rnd.range(-0.2f, 0.2f), rnd.range(-1.0f, 1.0f));
            const float reach = rnd.range(2.0f, 20.0f);
            const bool may = physics().rayMayMeetBody(from, dir, reach);
            auto hit = physics().raycast(from, dir, reach);
            if (hit && hit->rigidBody) {
                ++bodyHits;
                EXPECT_TRUE(may) << hit->object->name() << " from " << from.x << "," << from.y
                                 << "," << from.z;
            }
            ruledOut += may ? 0 : 1;
        }
        for (SceneObject* c : cars) {  // drive on and turn, moved by code
            c->transform().setPositionAndRotation(
                c->transform().position() + c->transform().forward() * 0.5f,
                c->transform().rotation() * math::euler(0, 7, 0));
        }
        steps(1);
    }
    EXPECT_GT(bodyHits, 30);
    EXPECT_GT(ruledOut, 1000);

    // Bad input is never ruled out.
    EXPECT_TRUE(physics().rayMayMeetBody({NAN, 0, 0}, {0, 0, 1}, 10));
    EXPECT_TRUE(physics().rayMayMeetBody({0, 0, 0}, {0, 0, 0}, 10));
}

// The look-ahead of a car from its bumper does not count its own body, however it is turned:
// the ray leaves the car's box, which its turned bounding box does not tell.
TEST_F(QueryTest, RayMayMeetBodyFromABumperLeavesTheCarOut) {
    for (float yaw : {0.0f, 30.0f, 45.0f, 100.0f, 225.0f}) {
        SCOPED_TRACE(yaw);
        SceneObject& car = carAt(tw, "car", {10, 0, -20}, yaw);
        steps(1);
        const Vec3 bumper = car.transform().transformPoint({0, 0.7f, 2.4f});
        EXPECT_FALSE(physics().rayMayMeetBody(bumper, car.transform().forward(), 16));
        EXPECT_TRUE(physics().rayMayMeetBody(bumper, -car.transform().forward(), 16));
        tw.world().destroy(car);
        steps(1);
    }
}

}  // namespace
}  // namespace sb::test
