// Bodies and colliders joining, changing and leaving the simulation; shared shapes.
#include <gtest/gtest.h>

#include <memory>

#include "PhysicsFixture.h"
#include "platform/core/Reflection.h"

namespace sb::test {
namespace {

using PhysicsLifecycleTest = PhysicsFixture;

// Covers a body that arrives late. The collider has already run as scenery for three steps, and
// the new body must take it over, keep a force given before it was simulated, and change nothing
// until a step runs.
TEST_F(PhysicsLifecycleTest, BodyAddedToAnObjectWithAColliderSimulatesFromTheNextStep) {
    // A mass of 0 makes box() leave out the rigid body, so the crate hangs at y = 5 as plain
    // scenery.
    SceneObject& o = box("crate", {0, 5, 0}, 1.0f, 0);
    steps(3);
    EXPECT_EQ(physics().bodyCount(), 0);
    RigidBody& rb = o.add<RigidBody>();
    rb.addForce({0, 0, 2}, ForceMode::Impulse);  // waits for the body's first step
    EXPECT_EQ(o.transform().position(), Vec3(0, 5, 0));
    steps(1);
    EXPECT_EQ(physics().bodyCount(), 1);
    EXPECT_NEAR(rb.velocity().y, -9.81f * Time::kPhysicsStep, 1e-4f);
    // An impulse changes velocity by impulse / mass. box() set no mass here, so 2 / 1 = 2 m/s also
    // pins the default mass at 1.
    EXPECT_NEAR(rb.velocity().z, 2.0f, 1e-4f);
    EXPECT_LT(o.transform().position().y, 5.0f);
    EXPECT_EQ(o.component<Collider>()->attachedRigidbody(), &rb);
}

TEST_F(PhysicsLifecycleTest, RemovingTheBodyLeavesItsColliderAsScenery) {
    ground();
    SceneObject& table = box("table", {0, 0.5f, 0});
    steps(5);
    // Destroys the component and keeps the object. The removal is deferred, so the step below has
    // to run before the collider can be seen without its body.
    tw->destroy(*table.component<RigidBody>());
    steps(1);
    EXPECT_EQ(table.component<Collider>()->attachedRigidbody(), nullptr);
    // The table's top is at y = 1. The cup has an edge of 0.5, so its underside starts at 1.25,
    // falls 0.25 and comes to rest with its centre at 1 + 0.25 = 1.25.
    SceneObject& cup = box("cup", {0, 1.5f, 0}, 0.5f);
    tw.seconds(2);
    EXPECT_NEAR(cup.transform().position().y, 1.25f, 0.02f) << "stands on the table";
    // Without a body the table must neither fall nor be pushed down by the cup landing on it.
    EXPECT_NEAR(table.transform().position().y, 0.5f, 1e-3f);
}

// Checks that the counts go down as well as up: a shape has to live as long as some collider uses
// it and go with the last one.
TEST_F(PhysicsLifecycleTest, DestroyingObjectsFreesTheirBodiesCollidersAndShapes) {
    SceneObject& g = ground();
    std::vector<SceneObject*> crates;
    for (int i = 0; i < 10; ++i)
        crates.push_back(&box("crate", {i * 2.0f, 3, 0}));
    steps(2);
    EXPECT_EQ(physics().bodyCount(), 10);
    // Ten crates and the ground. The ground has no rigid body, so it is missing from the body
    // count above.
    EXPECT_EQ(physics().colliderCount(), 11);
    // One unit cube shared by the ten crates and one 100 x 1 x 100 box for the ground.
    EXPECT_EQ(physics().sharedShapeCount(), 2);
    for (SceneObject* c : crates)
        tw->destroy(*c);
    steps(1);
    EXPECT_EQ(physics().bodyCount(), 0);
    EXPECT_EQ(physics().colliderCount(), 1);
    EXPECT_EQ(physics().sharedShapeCount(), 1);
    tw->destroy(g);
    steps(1);
    EXPECT_EQ(physics().sharedShapeCount(), 0);
}

// Builds 5 x 5 x 5 = 125 pieces with an edge of 0.2, spaced 0.2 apart so that their faces touch.
// Each keeps its own body while all of them use one shape.
TEST_F(PhysicsLifecycleTest, EqualBlocksShareOneShape) {
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y)
            for (int z = 0; z < 5; ++z)
                box("piece", Vec3(x, y, z) * 0.2f, 0.2f, 0.2f);
    steps(1);
    EXPECT_EQ(physics().bodyCount(), 125);
    EXPECT_EQ(physics().sharedShapeCount(), 1);
    // The same box by size rather than scale is the same shape too.
    SceneObject& o = tw.object("same");
    // Size 0.2 at scale 1 gives the same final box as size 1 at scale 0.2, so sharing has to go by
    // the product of the two, not by either value alone.
    o.add<BoxCollider>().setSize(Vec3(0.2f));
    steps(1);
    EXPECT_EQ(physics().sharedShapeCount(), 1);
}

TEST_F(PhysicsLifecycleTest, ScalingAnObjectResizesItsShape) {
    ground();
    SceneObject& b = box("b", {0, 0.5f, 0});
    // Lets the body and its shape enter the simulation first, so that the scaling below has to
    // change a live shape rather than set up a new one.
    steps(20);
    b.transform().setLocalScale(Vec3(2));
    // At the old height of 0.5 the doubled box would reach down to -0.5, inside the ground. At 1.2
    // its underside is at 0.2, and it drops to rest with its centre at 1.
    b.transform().setPosition({0, 1.2f, 0});
    tw.seconds(2);
    EXPECT_NEAR(b.transform().position().y, 1.0f, 0.02f);
    auto hit = physics().raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    // The ray checks the shape apart from the transform: the top is at 1 + 1 = 2, where a shape of
    // the old size would end half a metre above the centre.
    EXPECT_NEAR(hit->point.y, 2.0f, 0.03f);
}

TEST_F(PhysicsLifecycleTest, ChangingACollidersSizeOrCentreRebuildsIt) {
    ground();
    SceneObject& b = box("b", {0, 0.5f, 0});
    steps(10);
    auto& collider = *b.component<BoxCollider>();
    collider.setSize({1, 3, 1});
    collider.setCenter({0, 1, 0});  // the box now reaches from 0.5 below the object to 2.5 above
    // Puts the underside at 1 - 0.5 = 0.5, so the box has to fall and land. It rests with the
    // object at 0.5 and its top at 0.5 + 2.5 = 3. If the new centre were ignored, the object would
    // rest at 1.5 instead.
    b.transform().setPosition({0, 1, 0});
    tw.seconds(2);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.03f);
    auto hit = physics().raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 3.0f, 0.03f);
}

TEST_F(PhysicsLifecycleTest, ColliderMovedOnItsBodyByCodeMovesTheShape) {
    SceneObject& car = tw.object("car");
    car.transform().setPosition({0, 5, 0});
    // Kinematic, so gravity leaves the car at y = 5 and the arm's place depends on the code alone.
    car.add<RigidBody>().setKinematic(true);
    SceneObject& arm = tw.object("arm", &car);
    arm.add<BoxCollider>();
    steps(1);
    // The body itself stays put. What changes is the collider's place relative to the body, which
    // has to be noticed without any move of the car.
    arm.transform().setLocalPosition({3, 0, 0});
    steps(1);
    auto hit = physics().raycast({3, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &arm);
    // A hit names the child that carries the collider as its object, but the body comes from the
    // parent.
    EXPECT_EQ(hit->rigidBody, car.component<RigidBody>());
    // The car has no collider of its own, so once the arm has left, nothing remains at x = 0.
    EXPECT_FALSE(physics().raycast({0, 10, 0}, {0, -1, 0}));
}

TEST_F(PhysicsLifecycleTest, SceneryMovedByCodeIsMetWhereItIsNowWithEveryColliderOnIt) {
    // Each case builds scenery at x = 0 (colliders at z = 0 and, for some, z = 3), lets it
    // settle, then moves it 10 m along x: every collider is then met there and none where it
    // was.
    struct Case {
        const char* name;
        bool second;          // a second collider on the object, 3 m along z
        bool secondTrigger;   // that second one is a trigger
        bool belowAParent;    // the colliders hang below an object that is moved
        int movesBeforeStep;  // moves between two steps (the last one counts)
    };
    const Case cases[] = {
        {"one collider", false, false, false, 1},
        {"two colliders on one object", true, false, false, 1},
        {"a collider and a trigger on one object", true, true, false, 1},
        {"below a moved parent", true, false, true, 1},
        {"moved three times between steps", true, false, false, 3},
    };
    for (const Case& k : cases) {
        // A fresh world for each case, so that scenery left by an earlier one cannot be hit.
        TestWorld w(Time::kPhysicsStep);
        PhysicsWorld& physics = PhysicsWorld::of(w.world());
        SceneObject& holder = w.object("holder");
        // Without a parent both names refer to the same object. The loop below can therefore move
        // the holder in every case.
        SceneObject& o = k.belowAParent ? w.object("scenery", &holder) : holder;
        o.add<BoxCollider>();
        if (k.second) {
            auto& c = o.add<BoxCollider>();
            c.setCenter({0, 0, 3});
            c.setTrigger(k.secondTrigger);
        }
        w.frames(3);
        // With three moves x goes to 3.33, 6.67 and then 10 with no step in between, so the step
        // must use the last position and not an earlier one.
        for (int i = 1; i <= k.movesBeforeStep; ++i)
            holder.transform().setPosition(
                {10.0f * static_cast<float>(i) / k.movesBeforeStep, 0, 0});
        w.frames(1);
        for (float z : {0.0f, 3.0f}) {
            if (z > 0 && !k.second) continue;
            auto hit = physics.raycast({10, 5, z}, {0, -1, 0});
            ASSERT_TRUE(hit) << k.name << " z " << z;
            EXPECT_EQ(hit->object, &o) << k.name;
            // An unscaled box at y = 0 has its top at 0.5. The trigger case passes too, because
            // rays meet triggers by default.
            EXPECT_NEAR(hit->point.y, 0.5f, 1e-3f) << k.name;
            EXPECT_FALSE(physics.raycast({0, 5, z}, {0, -1, 0})) << k.name << " old place z " << z;
        }
    }
}

// Each case moves settled scenery and then, before any step has handled the move, takes away or
// switches what was moved.
TEST_F(PhysicsLifecycleTest, SceneryMovedAndThenRemovedOrSwitchedInTheSameFrame) {
    // Moves that wait for the next step outlive nothing they belong to.
    enum class Then { Destroy, Deactivate, DeactivateAndActivate, DestroyTheCollider };
    for (Then then :
         {Then::Destroy, Then::Deactivate, Then::DeactivateAndActivate, Then::DestroyTheCollider}) {
        TestWorld w(Time::kPhysicsStep);
        PhysicsWorld& physics = PhysicsWorld::of(w.world());
        SceneObject& o = w.object("scenery");
        auto& box = o.add<BoxCollider>();
        // Places the collider at the origin first; otherwise the move would merely be part of its
        // first placement.
        w.frames(2);
        o.transform().setPosition({10, 0, 0});
        switch (then) {
            case Then::Destroy:
                w->destroy(o);
                break;
            case Then::Deactivate:
                o.setActive(false);
                break;
            // Ends up active, so the collider has to come back at x = 10 and not where it stood
            // before.
            case Then::DeactivateAndActivate:
                o.setActive(false);
                o.setActive(true);
                break;
            case Then::DestroyTheCollider:
                w->destroy(box);
                break;
        }
        w.frames(2);
        const bool there = then == Then::DeactivateAndActivate;
        EXPECT_EQ(physics.raycast({10, 5, 0}, {0, -1, 0}).has_value(), there);
        EXPECT_FALSE(physics.raycast({0, 5, 0}, {0, -1, 0}));
        EXPECT_EQ(physics.colliderCount(), there ? 1 : 0);
        // The object itself is gone in this case, so the reference must not be used below. In the
        // other cases the object still exists.
        if (then == Then::Destroy) continue;
        // Still moved by code afterwards: met (or not) where it is now.
        o.transform().setPosition({20, 0, 0});
        w.frames(1);
        // Moving an object whose collider is switched off or destroyed must not bring that
        // collider back into the simulation.
        EXPECT_EQ(physics.raycast({20, 5, 0}, {0, -1, 0}).has_value(), there);
    }
}

TEST_F(PhysicsLifecycleTest, ColliderTurnedIntoATriggerStopsStopping) {
    ground();
    // A static shelf from y = 0.5 to 1.5. The small box rests on it at 1.5 + 0.25 = 1.75 and, once
    // the shelf is a trigger, falls through to the ground at 0.25.
    SceneObject& shelf = box("shelf", {0, 1, 0}, 1.0f, 0);
    SceneObject& b = box("b", {0, 2, 0}, 0.5f);
    tw.seconds(1);
    EXPECT_NEAR(b.transform().position().y, 1.75f, 0.02f);
    shelf.component<Collider>()->setTrigger(true);
    tw.seconds(1);
    EXPECT_NEAR(b.transform().position().y, 0.25f, 0.02f);
}

// A collider belongs to the nearest body at or above its object, so a body added lower down must
// take it from the outer one.
TEST_F(PhysicsLifecycleTest, NestedBodyTakesTheCollidersBelowIt) {
    SceneObject& outer = box("outer", {0, 10, 0});
    body(outer).setUseGravity(false);
    SceneObject& inner = tw.object("inner", &outer);
    inner.transform().setLocalPosition({0, -3, 0});
    inner.add<BoxCollider>();
    steps(1);
    EXPECT_EQ(inner.component<Collider>()->attachedRigidbody(), &body(outer));
    inner.add<RigidBody>();
    steps(1);
    EXPECT_EQ(inner.component<Collider>()->attachedRigidbody(), inner.component<RigidBody>());
    EXPECT_EQ(physics().bodyCount(), 2);
}

TEST_F(PhysicsLifecycleTest, CopiesOfABodyGetItsSettings) {
    SceneObject& b = box("b", {0, 5, 0}, 1.0f, 3.0f);
    body(b).setUseGravity(false);
    body(b).setDrag(0.5f);
    b.component<BoxCollider>()->setSize({2, 1, 1});
    b.component<Collider>()->setTrigger(true);
    // Copied before any step has run, so the settings have to come from the components and not
    // from a simulated body.
    SceneObject& copy = tw->instantiate(b, {5, 5, 0}, math::identity());
    EXPECT_EQ(body(copy).mass(), 3.0f);
    EXPECT_FALSE(body(copy).useGravity());
    EXPECT_EQ(body(copy).drag(), 0.5f);
    EXPECT_EQ(copy.component<BoxCollider>()->size(), Vec3(2, 1, 1));
    EXPECT_TRUE(copy.component<Collider>()->isTrigger());
    steps(5);
    // An exact comparison: if the copy's body were simulated with gravity, five steps would
    // already have moved it.
    EXPECT_EQ(copy.transform().position(), Vec3(5, 5, 0));
}

TEST_F(PhysicsLifecycleTest, FieldsAreReadAndWrittenByName) {
    SceneObject& o = tw.object("o");
    Component* rb = o.addByType(*TypeRegistry::get().find("RigidBody"));
    Component* cap = o.addByType(*TypeRegistry::get().find("CapsuleCollider"));
    ASSERT_TRUE(rb && cap);
    const TypeInfo* t = rb->type();
    EXPECT_EQ(t->field("mass")->assign(rb, Value(2.5)), "");
    EXPECT_EQ(t->field("isKinematic")->assign(rb, Value(true)), "");
    // 2.5 has an exact float form, so the conversion from double allows a plain equality check.
    EXPECT_EQ(static_cast<RigidBody*>(rb)->mass(), 2.5f);
    EXPECT_TRUE(static_cast<RigidBody*>(rb)->isKinematic());
    // An out-of-range direction is accepted without an error, and the collider falls back to 1,
    // the Y axis.
    EXPECT_EQ(cap->type()->field("direction")->assign(cap, Value(int64_t{7})), "");
    EXPECT_EQ(static_cast<CapsuleCollider*>(cap)->direction(), 1) << "out of range: Y";
    EXPECT_NE(cap->type()->field("center"), nullptr);
    EXPECT_NE(cap->type()->field("isTrigger"), nullptr);
    // The base type can be looked up by name, but it has no factory, so no component can be made
    // from it.
    EXPECT_EQ(TypeRegistry::get().find("Collider")->create, nullptr) << "abstract";
}

// Has no expectations; it passes if teardown finishes without a crash. It owns its worlds instead
// of using the fixture, so that it decides when each one is destroyed.
TEST(PhysicsTeardown, WorldWithLiveBodiesAndPairsGoesAwayCleanly) {
    // Objects are freed in pool order without callbacks; nothing may reach a freed component.
    for (int order = 0; order < 2; ++order) {
        auto w = std::make_unique<TestWorld>(Time::kPhysicsStep);
        SceneObject& g = w->object("ground");
        g.transform().setLocalScale({10, 1, 10});
        g.add<BoxCollider>();
        for (int i = 0; i < 6; ++i) {
            SceneObject& parent = w->object("p" + std::to_string(i));
            // Unit boxes one metre apart, the lowest with its underside at 0.5, level with the top
            // of the ground, so the column starts out touching.
            parent.transform().setPosition({0, 1.0f + i, 0});
            // The two rounds differ in whether the body is created before or after the collider it
            // takes over, which changes the creation order that teardown meets.
            if (order == 0) parent.add<RigidBody>();
            SceneObject& part = w->object("c", &parent);
            part.add<BoxCollider>();
            if (order == 1) parent.add<RigidBody>();
            SceneObject& zone = w->object("t", &parent);
            zone.add<SphereCollider>().setTrigger(true);
        }
        // Adds an ignored pair, so that teardown also has to deal with a record that names two
        // colliders.
        PhysicsWorld::of(w->world())
            .ignoreContacts(*g.component<Collider>(),
                            *w->world().find("p0/c")->component<Collider>());
        // Runs long enough for contacts and trigger overlaps to build up, so the world is
        // destroyed while pairs are still live.
        w->seconds(1);
        w.reset();
    }
}

}  // namespace
}  // namespace sb::test
