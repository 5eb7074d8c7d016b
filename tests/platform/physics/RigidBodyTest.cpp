// Bodies under gravity, forces, kinematic and gravity switches, teleports, sleeping.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"

namespace sb::test {
namespace {

// Runs bodies through a simulated world one fixed step at a time and compares the outcome with
// hand-worked numbers. A test builds its objects, changes a body or its transform, advances the
// world with steps() or tw.seconds(), and only then reads positions, velocities, ray hits or log
// lines. Forces wait for the next step, so a check of their effect needs a step in between.
// Expected values follow from the step length of 0.02 s, so 50 steps make one second; changing the
// step shifts many of them.
constexpr float kStep = Time::kPhysicsStep;
constexpr float kG = 9.81f;

using RigidBodyTest = PhysicsFixture;

TEST_F(RigidBodyTest, DroppedBoxComesToRestOnTheGround) {
    ground();
    SceneObject& b = box("b", {0, 3, 0});
    tw.seconds(4);
    // Half an edge above the ground's top, upright, still, asleep.
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(b.transform().position().x, 0.0f, 1e-3f);
    EXPECT_LT(math::angleBetween(b.transform().rotation(), math::identity()), 1.0f);
    EXPECT_LT(glm::length(body(b).velocity()), 0.05f);
    EXPECT_TRUE(body(b).isSleeping());
}

TEST_F(RigidBodyTest, FreeFallFollowsGravityStepByStep) {
    // The box starts high enough to touch nothing. 50 steps give v = -9.81 m/s and a drop of 9.81
    // * 0.0004 * 1275 = 5.003 m, so y ends near 94.997. The exact integral would give 4.905 m,
    // which the tolerance of 1 mm tells apart.
    SceneObject& b = box("b", {0, 100, 0});
    steps(50);
    // Semi-implicit Euler: after n steps v = g n dt and y drops g dt^2 n (n + 1) / 2.
    EXPECT_NEAR(body(b).velocity().y, -kG * 50 * kStep, 1e-3f);
    EXPECT_NEAR(b.transform().position().y, 100 - kG * kStep * kStep * 50 * 51 / 2, 1e-3f);
}

TEST_F(RigidBodyTest, WithoutGravityABodyHoversAndWithItFallsAgain) {
    SceneObject& b = box("b", {0, 5, 0});
    body(b).setUseGravity(false);
    steps(100);
    EXPECT_FLOAT_EQ(b.transform().position().y, 5.0f);
    EXPECT_EQ(body(b).velocity(), Vec3(0));
    body(b).setUseGravity(true);  // also wakes a body that fell asleep hovering
    // Ten steps drop the box 9.81 * 0.0004 * 55 = 0.216 m, to about 4.78. If it stayed asleep
    // after gravity came back, it would still be at 5.
    steps(10);
    EXPECT_LT(b.transform().position().y, 4.9f);
}

TEST_F(RigidBodyTest, KinematicBodyStaysWhereItIsPutAndFollowsItsTransform) {
    SceneObject& b = box("b", {0, 5, 0});
    body(b).setKinematic(true);
    // The impulse must be dropped, not stored: the velocity check after the switch back to dynamic
    // would otherwise show it on top of one step of gravity.
    body(b).addForce({0, 1000, 0}, ForceMode::Impulse);  // kinematic bodies take no forces
    steps(50);
    EXPECT_EQ(b.transform().position(), Vec3(0, 5, 0));
    b.transform().setPosition({3, 2, 1});
    steps(5);
    EXPECT_EQ(b.transform().position(), Vec3(3, 2, 1));
    // Back to dynamic: it starts at rest and falls from where it was put.
    body(b).setKinematic(false);
    steps(1);
    // One step of gravity alone gives -0.196 m/s. A larger value would mean that the move by
    // setPosition had been turned into a velocity, or that the earlier impulse had survived.
    EXPECT_NEAR(body(b).velocity().y, -kG * kStep, 1e-4f);
    EXPECT_LT(b.transform().position().y, 2.0f);
}

// A car-like kinematic body far from the origin whose one solid part sits three levels below
// it: the part goes along with every move of the body, and follows moves made below the body.
TEST_F(RigidBodyTest, APartBelowAMovingBodyGoesAlongAndFollowsMovesBelowTheBody) {
    // The chain is car, frame, chassis, hull. Only the car has a body and only the hull has a
    // collider, so a change to any of the three transforms below the car has to reach a shape
    // owned by a body further up.
    SceneObject& car = tw.object("car");
    car.transform().setPosition({700, 0, -900});
    car.add<RigidBody>().setKinematic(true);
    SceneObject& frame = tw.object("frame", &car);
    SceneObject& chassis = tw.object("chassis", &frame);
    SceneObject& hull = tw.object("hull", &chassis);
    hull.transform().setLocalPosition({0, 0.3f, 0});
    auto& box = hull.add<BoxCollider>();
    box.setSize({2, 1, 4});
    box.setCenter({0, 0.5f, 0});
    steps(1);
    // The top of the hull's box, found by a ray straight down onto the point `along` metres
    // in front of the car's centre.
    auto top = [&](float along) {
        const Vec3 at = car.transform().position() + car.transform().forward() * along;
        auto hit = physics().raycast(at + Vec3(0, 10, 0), Vec3(0, -1, 0), 20);
        return hit && hit->object == &hull ? hit->point.y : -1.0f;
    };
    // Hull at 0.3, box centre 0.5 above it and half a height of 0.5 make 1.3. The box is 4 m long,
    // so it reaches 2 m ahead of the centre: a ray at 1.5 hits and one at 2.5 misses.
    EXPECT_NEAR(top(1.5f), 1.3f, 1e-3f);
    // 200 turns of 0.9 degrees add up to half a circle, driven along 50 m of path. An error that
    // grew a little with each move would show in the checks after the loop.
    for (int i = 0; i < 200; ++i) {  // drives on and turns, moved by code every step
        car.transform().setPositionAndRotation(
            car.transform().position() + car.transform().forward() * 0.25f,
            car.transform().rotation() * math::euler(Vec3(0, 0.9f, 0)));
        steps(1);
    }
    EXPECT_NEAR(top(1.5f), 1.3f, 1e-3f) << "went along with the car";
    EXPECT_LT(top(2.5f), 0) << "no longer than it was";
    chassis.transform().setLocalPosition({0, 1, 0});
    steps(1);
    // Only the chassis moved and the car stood still, so the shape has to be placed anew without
    // any move of the body itself: 1 + 1.3 = 2.3.
    EXPECT_NEAR(top(1.5f), 2.3f, 1e-3f) << "the chassis lifted within the car";
    frame.transform().setLocalScale({1, 1, 2});
    steps(1);
    // A scale of 2 along z on the frame doubles the half length from 2 to 4 m, so 3.5 now hits and
    // 4.5 misses. The height stays the same because y is not scaled.
    EXPECT_NEAR(top(3.5f), 2.3f, 1e-3f) << "the frame stretched along the car";
    EXPECT_NEAR(top(0), 2.3f, 1e-3f);
    // A jump with a new rotation must keep the scale that came from the frame, not fall back to
    // the shape's first size.
    car.transform().setPositionAndRotation({10, 0, 10}, Quat(1, 0, 0, 0));
    steps(1);
    EXPECT_NEAR(top(3.5f), 2.3f, 1e-3f) << "stretched, after the car moved on";
    EXPECT_LT(top(4.5f), 0);
    // Moves below the body made while it keeps moving, step after step, are followed as well
    // as those made while it stands.
    for (int i = 0; i < 20; ++i) {
        car.transform().setPosition(car.transform().position() + car.transform().forward() * 0.25f);
        // Car and part change before the same step, so handling the body's move must not hide the
        // move below it. Hull at 0.8 gives 1 + 0.8 + 1 = 2.8; the chassis at 1.2 then gives 1.2 +
        // 0.8 + 1 = 3.0.
        if (i == 10) hull.transform().setLocalPosition({0, 0.8f, 0});
        if (i == 15) chassis.transform().setLocalPosition({0, 1.2f, 0});
        steps(1);
        if (i == 10) {
            EXPECT_NEAR(top(1.5f), 2.8f, 1e-3f) << "the hull lifted while driving";
        }
    }
    EXPECT_NEAR(top(1.5f), 3.0f, 1e-3f) << "the chassis lifted while driving";
    // A few steps with nothing moving come first, so that the next change meets a car at rest: 1.2
    // + 0.3 + 1 = 2.5.
    steps(3);
    hull.transform().setLocalPosition({0, 0.3f, 0});
    steps(1);
    EXPECT_NEAR(top(1.5f), 2.5f, 1e-3f) << "the hull lowered in the car standing";
}

TEST_F(RigidBodyTest, KinematicBodyPushesDynamicBodiesAndIsNotPushed) {
    ground();
    // The wall has an edge of 2, so its near face starts at x = -2. It travels 50 * 0.04 = 2 m and
    // its face ends at 0. The box's side at -0.5 is met after 1.5 m, and the box must end with its
    // centre near 0.5; the limit of 0.45 leaves room for a slight overlap.
    SceneObject& wall = box("wall", {-3, 1, 0}, 2.0f, 5.0f);
    body(wall).setKinematic(true);
    SceneObject& b = box("b", {0, 0.5f, 0});
    steps(20);
    for (int i = 0; i < 50; ++i) {  // the wall is moved into the box by code
        wall.transform().translate({0.04f, 0, 0}, Space::World);
        steps(1);
    }
    steps(25);
    // The wall's centre must be exactly where code put it, -3 + 2 = -1. A contact that pushed back
    // on a kinematic body would show here.
    EXPECT_NEAR(wall.transform().position().x, -1.0f, 1e-4f);
    EXPECT_GT(b.transform().position().x, 0.45f) << "pushed clear of the wall";
}

// One push on a resting body of the given mass, with the velocity it must have after a single
// step. The name becomes part of the test's name, so it may hold only letters, digits and
// underscores and must be unique in the suite.
struct ForceCase {
    const char* name;
    ForceMode mode;
    float mass;
    Vec3 push;
    Vec3 expectedDv;
};

class ForceModeTest : public PhysicsFixture, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, ChangesVelocityAtTheNextStep) {
    const ForceCase& c = GetParam();
    SceneObject& b = box("b", {0, 10, 0}, 1.0f, c.mass);
    body(b).setUseGravity(false);
    body(b).addForce(c.push, c.mode);
    EXPECT_EQ(body(b).velocity(), Vec3(0)) << "applied at the step, not at once";
    steps(1);
    Vec3 v = body(b).velocity();
    EXPECT_NEAR(v.x, c.expectedDv.x, 1e-4f);
    EXPECT_NEAR(v.y, c.expectedDv.y, 1e-4f);
    EXPECT_NEAR(v.z, c.expectedDv.z, 1e-4f);
    steps(5);  // once only: a force acts for one step
    EXPECT_NEAR(glm::length(body(b).velocity() - v), 0.0f, 1e-5f);
}

// Force and Acceleration are multiplied by the step, Force and Impulse are divided by the mass.
// Force: 100 * 0.02 / 2 = 1. Impulse: 10 / 4 = 2.5 and 2 / 4 = 0.5. VelocityChange: 3 whatever the
// mass. Acceleration: 50 * 0.02 = 1, again without the mass.
INSTANTIATE_TEST_SUITE_P(
    Modes, ForceModeTest,
    ::testing::Values(
        ForceCase{"Force", ForceMode::Force, 2.0f, {100, 0, 0}, {1.0f, 0, 0}},
        ForceCase{"Impulse", ForceMode::Impulse, 4.0f, {0, 10, 2}, {0, 2.5f, 0.5f}},
        ForceCase{"VelocityChange", ForceMode::VelocityChange, 50.0f, {0, 0, 3}, {0, 0, 3}},
        ForceCase{"Acceleration", ForceMode::Acceleration, 7.0f, {0, 50, 0}, {0, 1.0f, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each mode is converted to a change of velocity before the sum is taken: x gets 4 / 2 - 1 = 1 and
// z gets 100 * 0.02 / 2 = 1. A later call must not replace an earlier one, nor its mode.
TEST_F(RigidBodyTest, ForcesInOneStepAddUp) {
    SceneObject& b = box("b", {0, 10, 0}, 1.0f, 2.0f);
    body(b).setUseGravity(false);
    body(b).addForce({4, 0, 0}, ForceMode::Impulse);
    body(b).addForce({0, 0, 100}, ForceMode::Force);
    body(b).addForce({-1, 0, 0}, ForceMode::VelocityChange);
    steps(1);
    EXPECT_NEAR(body(b).velocity().x, 1.0f, 1e-5f);
    EXPECT_NEAR(body(b).velocity().z, 1.0f, 1e-5f);
}

// An explosion of 50 on a 0.2 kg block: 50 * step / 0.2 = 5 m/s at the centre.
struct ExplosionCase {
    const char* name;
    Vec3 blockAt;
    float expectedSpeed;
};

class ExplosionTest : public PhysicsFixture, public ::testing::WithParamInterface<ExplosionCase> {};

TEST_P(ExplosionTest, SpeedFallsLinearlyToTheRadius) {
    const ExplosionCase& c = GetParam();
    SceneObject& b = box("block", c.blockAt, 0.2f, 0.2f);
    body(b).setUseGravity(false);
    body(b).addExplosionForce(50, {0, 0, 0}, 4, 0);
    steps(1);
    Vec3 v = body(b).velocity();
    EXPECT_NEAR(glm::length(v), c.expectedSpeed, 0.01f);
    // A block beyond the radius has no velocity, and normalizing a zero vector gives no usable
    // direction, so the direction is checked only where a push is expected.
    if (c.expectedSpeed > 0) {
        EXPECT_GT(glm::dot(glm::normalize(v), glm::normalize(c.blockAt)), 0.999f)
            << "pushed straight away from the centre";
    }
}

// The speed is 5 * (1 - distance / 4): 2 m gives 2.5, 3 m gives 1.25, and 4.1 m must give 0 and
// not a negative pull. The first block sits 1 cm off the centre so that it still has a direction
// to be checked.
INSTANTIATE_TEST_SUITE_P(
    Distances, ExplosionTest,
    ::testing::Values(ExplosionCase{"BesideTheCentre", {0.01f, 0, 0}, 5.0f * (1 - 0.01f / 4)},
                      ExplosionCase{"HalfTheRadius", {0, 0, 2}, 2.5f},
                      ExplosionCase{"ThreeQuarters", {-3, 0, 0}, 1.25f},
                      ExplosionCase{"BeyondTheRadius", {4.1f, 0, 0}, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigidBodyTest, ExplosionUpwardsModifierLiftsBodiesBesideIt) {
    SceneObject& b = box("block", {2, 0, 0}, 0.2f, 0.2f);
    body(b).setUseGravity(false);
    body(b).addExplosionForce(50, {0, 0, 0}, 4, 2);
    steps(1);
    Vec3 v = body(b).velocity();
    // The strength follows the distance to the real centre; the direction comes from 2 m
    // below it, here 45 degrees up.
    EXPECT_NEAR(glm::length(v), 2.5f, 0.01f);
    // The push runs from (0, -2, 0) to (2, 0, 0), so x and y are equal, about 1.77 each. Measuring
    // the distance from the lowered point instead would give 2.83 m and a weaker push than 2.5.
    EXPECT_NEAR(v.x, v.y, 1e-3f);
    EXPECT_GT(v.y, 0);
}

// Centre and body coincide, so no direction can be worked out from their positions; the push must
// go straight up and not become a NaN. The speed is 50 * 0.02 / 0.2 = 5.
TEST_F(RigidBodyTest, ExplosionAtTheBodysOwnCentrePushesItUp) {
    SceneObject& b = box("block", {1, 1, 1}, 0.2f, 0.2f);
    body(b).setUseGravity(false);
    body(b).addExplosionForce(50, {1, 1, 1}, 0, 0);  // radius 0: full force at any distance
    steps(1);
    EXPECT_NEAR(body(b).velocity().y, 5.0f, 1e-3f);
}

TEST_F(RigidBodyTest, VelocityWrittenBeforeTheBodyJoinsIsKept) {
    SceneObject& b = box("b", {0, 50, 0});
    body(b).setUseGravity(false);
    // No step has run yet, so the velocity is set before the simulation has seen the body. It must
    // be carried over at the first step, which then moves z by 3 * 0.02 = 0.06.
    body(b).setVelocity({1, 2, 3});
    steps(1);
    EXPECT_EQ(body(b).velocity(), Vec3(1, 2, 3));
    EXPECT_NEAR(b.transform().position().z, 3 * kStep, 1e-5f);
}

TEST_F(RigidBodyTest, MovingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
    SceneObject& b = box("b", {0, 50, 0});
    body(b).setUseGravity(false);
    body(b).setVelocity({1, 0, 0});
    steps(5);
    b.transform().setPosition({-20, 10, 0});
    steps(1);
    // The step after the jump still moves the body by its own velocity: 1 m/s for 0.02 s from the
    // new place. The 30 m jump itself must not show up as speed.
    EXPECT_NEAR(b.transform().position().x, -20 + kStep, 1e-4f);
    EXPECT_NEAR(b.transform().position().y, 10, 1e-4f);
    EXPECT_NEAR(body(b).velocity().x, 1.0f, 1e-4f);
}

TEST_F(RigidBodyTest, RotationSetThroughTheBodyTakesEffect) {
    ground();
    SceneObject& b = box("b", {0, 0.5f, 0});
    steps(150);
    // Without a sleeping body the wake-up check below would prove nothing, so the test stops here
    // if the box is still awake after 3 s.
    ASSERT_TRUE(body(b).isSleeping());
    body(b).setRotation(math::euler(0, 90, 0));
    EXPECT_FALSE(body(b).isSleeping());
    steps(1);
    EXPECT_LT(math::angleBetween(b.transform().rotation(), math::euler(0, 90, 0)), 0.5f);
}

TEST_F(RigidBodyTest, FreezeRotationKeepsABodyUpright) {
    ground();
    SceneObject& b = box("b", {0, 0.5f, 0});
    body(b).setFreezeRotation(true);
    // Both a spin and a hard push along the ground, where friction would tip the box, are tried.
    // The box must slide more than a metre and stay upright.
    body(b).setAngularVelocity({0, 0, 5});
    body(b).addForce({300, 0, 0}, ForceMode::Impulse);
    steps(30);
    EXPECT_GT(b.transform().position().x, 1.0f);
    EXPECT_LT(math::angleBetween(b.transform().rotation(), math::identity()), 0.01f);
}

TEST_F(RigidBodyTest, BlocksOfAnExplosionSleepOnceAtRest) {
    ground();
    std::vector<SceneObject*> blocks;
    // 5 * 5 * 5 = 125 touching blocks, the lowest with centres at 0.4, so the pile starts in the
    // air. The explosion sits at the centre of the middle block.
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y)
            for (int z = 0; z < 5; ++z)
                blocks.push_back(&box("piece", Vec3(x, y + 2, z) * 0.2f, 0.2f, 0.2f));
    for (SceneObject* o : blocks)
        body(*o).addExplosionForce(50, {0.4f, 0.8f, 0.4f}, 4, 0.4f);
    tw.seconds(10);
    int sleeping = 0;
    for (SceneObject* o : blocks)
        sleeping += body(*o).isSleeping();
    // Every block must sleep, as a single one that keeps jittering would go on costing time in
    // each step. A block lying flat has its centre at 0.1, so 0.05 leaves room for a small overlap
    // only.
    EXPECT_EQ(sleeping, 125);
    for (SceneObject* o : blocks)
        EXPECT_GT(o->transform().position().y, 0.05f) << "nothing sank through the ground";
}

TEST_F(RigidBodyTest, ABodyWithoutCollidersFallsButTouchesNothing) {
    ground();
    SceneObject& o = tw.object("ghost");
    o.transform().setPosition({0, 1, 0});
    o.add<RigidBody>();
    tw.seconds(1);
    // One second of free fall is about 5 m, which takes the object from 1 to around -4, well past
    // the ground's top at 0.
    EXPECT_LT(o.transform().position().y, -2.0f);
    EXPECT_EQ(physics().raycast({0, 10, 0}, {0, -1, 0})->object->name(), "ground");
}

TEST_F(RigidBodyTest, FastBodyDoesNotPassThroughAThinWall) {
    // Debris sweeps fewer steps than other bodies, only those that could carry it through.
    struct Case {
        bool debris;
        float speed;
    };
    // The wall is 0.1 thick and the bullet 0.2 wide. At 200 m/s the bullet would stand at 8 and
    // then 12, jumping the wall at 10. For debris, 11 m/s moves 0.22 per step and 9 m/s moves
    // 0.18, one just above and one just below its own width, so both sides of that size are
    // covered.
    for (Case c : {Case{false, 200}, Case{true, 200}, Case{true, 11}, Case{true, 9}}) {
        SCOPED_TRACE(testing::Message() << "debris " << c.debris << " speed " << c.speed);
        // A fresh world for each case keeps one bullet and wall from meeting those of the next.
        TestWorld world(Time::kPhysicsStep);
        SceneObject& wall = world.object("wall");
        wall.transform().setPosition({10, 0, 0});
        wall.transform().setLocalScale({0.1f, 4, 4});
        wall.add<BoxCollider>();
        SceneObject& b = world.object("bullet");
        b.transform().setLocalScale(Vec3(0.2f));
        b.add<BoxCollider>();
        auto& rb = b.add<RigidBody>();
        rb.setMass(0.1f);
        rb.setDebris(c.debris);
        rb.setUseGravity(false);
        rb.setVelocity({c.speed, 0, 0});  // 200: 4 m per step; 11 and 9: about its size
        // Long enough to fly 20 m, twice the way to the wall, so a bullet that got through would
        // be found beyond 10.
        world.seconds(20 / c.speed);
        EXPECT_LT(b.transform().position().x, 10.0f);
    }
}

TEST_F(RigidBodyTest, DragSlowsABody) {
    SceneObject& b = box("b", {0, 10, 0});
    body(b).setUseGravity(false);
    // The drag divides the velocity by 1 + drag * step in each step, which cannot turn it round
    // however large the drag is. Here 10 falls to about 3.72.
    body(b).setDrag(1);
    body(b).setVelocity({10, 0, 0});
    steps(50);
    // One second at drag 1: 10 / (1 + 0.02)^50.
    EXPECT_NEAR(body(b).velocity().x, 10 / std::pow(1.02f, 50.0f), 0.01f);
}

// Bad input gets a defined outcome and one log line, and never a NaN in the world.
TEST_F(RigidBodyTest, BadMassesAreClampedAndLoggedOnce) {
    for (float bad : {0.0f, -3.0f, NAN, INFINITY}) {
        SceneObject& b = box("bad", {0, 10, 0});
        body(b).setMass(bad);
        // The second call with the same bad value must not log again. The four objects share one
        // name, so a count of 4 also shows that the line is held back per body and not per text.
        body(b).setMass(bad);
        EXPECT_EQ(body(b).mass(), RigidBody::kMinMass);
    }
    EXPECT_EQ(tw.log().count("RigidBody on object 'bad': a mass that is zero, negative or not "
                             "finite is clamped to 0.001 kg"),
              4);
    // Four bodies of the smallest mass start in the same place, a hard case for the contact
    // solver, and their positions must still stay finite.
    steps(5);
    for (RigidBody* rb : tw->findComponents<RigidBody>())
        EXPECT_TRUE(math::isFinite(rb->transform().position()));
}

TEST_F(RigidBodyTest, NonFiniteForcesAndVelocitiesAreIgnored) {
    ground();
    SceneObject& a = box("a", {0, 0.5f, 0});
    // b stands on a, so a NaN in b would spread through the contact; that is why both bodies are
    // checked.
    SceneObject& b = box("b", {0, 1.5f, 0});
    body(b).addForce({NAN, 0, 0});
    body(b).addForce({0, INFINITY, 0}, ForceMode::Impulse);
    // Must come before the next force: 3e38 / 0.001 is 3e41, beyond the float limit of about
    // 3.4e38, so the value turns infinite only when it is divided by the mass.
    body(b).setMass(1e-3f);
    body(b).addForce({3e38f, 0, 0}, ForceMode::Impulse);  // finite, but not once divided
    body(b).setVelocity({0, NAN, 0});
    body(b).setAngularVelocity({INFINITY, 0, 0});
    body(b).addExplosionForce(NAN, {0, 0, 0}, 5);
    body(b).addExplosionForce(10, {0, 0, 0}, -1);
    steps(50);
    for (SceneObject* o : {&a, &b}) {
        EXPECT_TRUE(math::isFinite(o->transform().position())) << o->name();
        EXPECT_TRUE(math::isFinite(body(*o).velocity())) << o->name();
    }
    // Two forces that are not finite, and two such velocities, linear and angular, leave one line
    // each. The force that is too large has a message of its own.
    EXPECT_EQ(tw.log().count("RigidBody on object 'b': ignored a force that is not finite"), 1);
    EXPECT_EQ(tw.log().count("RigidBody on object 'b': ignored a force too large to apply"), 1);
    EXPECT_EQ(tw.log().count("RigidBody on object 'b': ignored a velocity that is not finite"), 1);
    EXPECT_EQ(tw.log().count(
                  "RigidBody on object 'b': ignored an explosion with a value that is not finite"),
              1);
}

TEST_F(RigidBodyTest, ZeroSizeCollidersAreClampedAndStillCollide) {
    ground();
    SceneObject& flat = box("flat", {0, 2, 0});
    flat.transform().setLocalScale({1, 0, 1});  // a box squashed flat by its object's scale
    SceneObject& ball = tw.object("ball");
    // The three bodies stand 3 m apart so that they land on the ground and not on each other.
    ball.transform().setPosition({3, 2, 0});
    ball.add<SphereCollider>().setRadius(0);
    ball.add<RigidBody>();
    SceneObject& pill = tw.object("pill");
    pill.transform().setPosition({-3, 2, 0});
    auto& capsule = pill.add<CapsuleCollider>();
    capsule.setRadius(NAN);
    capsule.setHeight(INFINITY);
    pill.add<RigidBody>();
    tw.seconds(3);
    for (SceneObject* o : {&flat, &ball, &pill}) {
        Vec3 p = o->transform().position();
        EXPECT_TRUE(math::isFinite(p)) << o->name();
        // With a thickness of about a millimetre the centre rests almost at 0. A shape that was
        // left out instead of clamped would let its body fall some 44 m in these 3 s.
        EXPECT_NEAR(p.y, 0.0f, 0.05f) << o->name() << " lies on the ground";
    }
    EXPECT_EQ(tw.log().count("BoxCollider on object 'flat' has a size of 0: using 0.001 m"), 1);
    EXPECT_EQ(tw.log().count("SphereCollider on object 'ball' has a size of 0: using 0.001 m"), 1);
    // Radius and height are both bad, yet the line that names nan is expected once.
    EXPECT_EQ(tw.log().count("CapsuleCollider on object 'pill' has a size of nan: using 0.001 m"),
              1);
}

}  // namespace
}  // namespace sb::test
