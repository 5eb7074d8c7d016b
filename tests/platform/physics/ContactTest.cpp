// Contact and trigger callbacks: who gets them, how often, and what they carry.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"

namespace sb::test {
namespace {

using ContactTest = PhysicsFixture;

// Runs small scenes in fixed physics steps and checks the contact, enter and exit callbacks, which
// PhysicsProbe notes as strings such as "contact:ground", along with where the bodies end up. The
// ground's top lies at height 0, and box() takes a name, a centre, an edge length and a mass,
// where mass 0 makes a static box. A pair is reported once when it begins to touch and again only
// after it has parted, so tests count events instead of looking for them step by step. Objects are
// moved by setting their transform, which also separates pairs that were touching.
TEST_F(ContactTest, BoxLandingOnTheGroundReportsOneContactToEachSide) {
    auto& groundProbe = ground().add<PhysicsProbe>();
    SceneObject& b = box("b", {0, 2, 0});
    auto& boxProbe = b.add<PhysicsProbe>();
    tw.seconds(3);  // lands, settles, sleeps: still one contact
    ASSERT_EQ(boxProbe.events, (std::vector<std::string>{"contact:ground"}));
    ASSERT_EQ(groundProbe.events, (std::vector<std::string>{"contact:b"}));

    const Contact& onBox = boxProbe.contacts[0];
    EXPECT_EQ(onBox.thisCollider, b.component<Collider>());
    EXPECT_EQ(onBox.otherCollider, tw->find("ground")->component<Collider>());
    EXPECT_NEAR(onBox.point.y, 0.0f, 0.05f);
    EXPECT_GT(onBox.normal.y, 0.99f) << "from the ground towards the box";
    // The ground's velocity as seen from the falling box: upwards, at the impact speed.
    EXPECT_GT(onBox.relativeVelocity.y, 5.0f);
    const Contact& onGround = groundProbe.contacts[0];
    EXPECT_LT(onGround.normal.y, -0.99f);
    EXPECT_EQ(onGround.relativeVelocity, -onBox.relativeVelocity);
}

TEST_F(ContactTest, TouchingAgainAfterParting) {
    ground();
    SceneObject& b = box("b", {0, 0.5f, 0});
    auto& probe = b.add<PhysicsProbe>();
    steps(10);
    // Lifting the box leaves 1 m of air under it and ends the pair; the fall back makes a new one,
    // hence two contacts.
    b.transform().setPosition({0, 1.5f, 0});
    tw.seconds(2);
    EXPECT_EQ(probe.count("contact:ground"), 2);
}

TEST_F(ContactTest, ColliderBelowItsBodyReportsToBothObjects) {
    ground();
    SceneObject& car = tw.object("car");
    car.transform().setPosition({0, 2, 0});
    // Only the car has a body. The colliders on its children join that body, so both boxes fall as
    // one rigid piece.
    car.add<RigidBody>();
    auto& carProbe = car.add<PhysicsProbe>();
    SceneObject& left = tw.object("left", &car);
    left.transform().setLocalPosition({-1, 0, 0});
    left.add<BoxCollider>();
    auto& leftProbe = left.add<PhysicsProbe>();
    SceneObject& right = tw.object("right", &car);
    right.transform().setLocalPosition({1, 0, 0});
    right.add<BoxCollider>();
    tw.seconds(3);
    // Each part touching the ground is its own pair.
    EXPECT_EQ(carProbe.count("contact:ground"), 2);
    // The child hears only of its own collider, whereas the object with the body hears of both
    // parts.
    EXPECT_EQ(leftProbe.events, (std::vector<std::string>{"contact:ground"}));
    EXPECT_EQ(leftProbe.contacts[0].thisCollider, left.component<Collider>());
    // The compound rests on its parts, whose centres are half an edge up.
    EXPECT_NEAR(car.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(left.transform().position().x, -1.0f, 0.01f);
    EXPECT_EQ(left.component<Collider>()->attachedRigidbody(), car.component<RigidBody>());
}

struct PassCase {
    const char* name;
    bool ignore;
};
class IgnoreTest : public PhysicsFixture, public ::testing::WithParamInterface<PassCase> {};

TEST_P(IgnoreTest, TwoBoxesFlyingAtEachOther) {
    SceneObject& a = box("a", {-3, 5, 0});
    SceneObject& b = box("b", {3, 5, 0});
    // Without gravity the boxes stay at height 5 and meet head on.
    for (SceneObject* o : {&a, &b})
        body(*o).setUseGravity(false);
    body(a).setVelocity({5, 0, 0});
    body(b).setVelocity({-5, 0, 0});
    auto& probe = a.add<PhysicsProbe>();
    if (GetParam().ignore)
        physics().ignoreContacts(*a.component<Collider>(), *b.component<Collider>());
    // At 5 m/s each box covers 6 m, so when ignored they swap sides, from -3 to 3 and back. When
    // not, the 5 m gap between their faces closes at 10 m/s after 0.5 s.
    tw.seconds(1.2);
    if (GetParam().ignore) {
        EXPECT_TRUE(probe.events.empty());
        EXPECT_GT(a.transform().position().x, 2.5f) << "passed through";
        EXPECT_LT(b.transform().position().x, -2.5f);
    } else {
        EXPECT_EQ(probe.events, (std::vector<std::string>{"contact:b"}));
        EXPECT_LT(a.transform().position().x, b.transform().position().x);
    }
}

// The last argument turns the case's name into the test's suffix, so names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Pairs, IgnoreTest,
                         ::testing::Values(PassCase{"Colliding", false}, PassCase{"Ignored", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Debris collides as any body does: with other debris, plain and kinematic bodies.
struct DebrisCase {
    const char* name;
    // Applies to the second body; the first one is debris in each case.
    bool bIsDebris;
    bool bIsKinematic;
    bool collide;
};
class DebrisTest : public PhysicsFixture, public ::testing::WithParamInterface<DebrisCase> {};

TEST_P(DebrisTest, DebrisFlyingAtAnotherBody) {
    SceneObject& a = box("a", {-3, 5, 0});
    SceneObject& b = box("b", {3, 5, 0});
    body(a).setDebris(true);
    body(b).setDebris(GetParam().bIsDebris);
    body(b).setKinematic(GetParam().bIsKinematic);
    for (SceneObject* o : {&a, &b})
        body(*o).setUseGravity(false);
    body(a).setVelocity({5, 0, 0});
    if (!GetParam().bIsKinematic) body(b).setVelocity({-5, 0, 0});
    auto& probe = a.add<PhysicsProbe>();
    // A kinematic b stands still at x = 3, so a alone closes the 5 m gap and needs 1 s for it; 1.6
    // s leaves room for that slower case.
    tw.seconds(1.6);
    if (GetParam().collide) {
        EXPECT_EQ(probe.events, (std::vector<std::string>{"contact:b"}));
        EXPECT_LT(a.transform().position().x, b.transform().position().x);
    } else {
        EXPECT_TRUE(probe.events.empty());
        EXPECT_GT(a.transform().position().x, 2.5f) << "passed through";
        EXPECT_LT(b.transform().position().x, -2.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, DebrisTest,
                         ::testing::Values(DebrisCase{"Debris", true, false, true},
                                           DebrisCase{"PlainBody", false, false, true},
                                           DebrisCase{"KinematicBody", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactTest, DebrisTouchesSceneryTriggersAndOtherDebrisAndBecomesPlainAgain) {
    auto& groundProbe = ground().add<PhysicsProbe>();
    // The zone spans heights 1.5 to 2.5. In free fall a has left it after dropping 2.6 m (about
    // 0.73 s), and b reaches it after dropping 3.4 m (about 0.83 s). That gap fixes the order of
    // events expected below; starting b much lower would mix them.
    SceneObject& zone = box("zone", {0, 2, 0}, 1.0f, 0);
    zone.component<Collider>()->setTrigger(true);
    auto& zoneProbe = zone.add<PhysicsProbe>();
    SceneObject& a = box("a", {0, 4, 0}, 0.2f, 0.2f);
    SceneObject& b = box("b", {0, 6, 0}, 0.2f, 0.2f);
    for (SceneObject* o : {&a, &b})
        body(*o).setDebris(true);
    auto& aProbe = a.add<PhysicsProbe>();
    tw.seconds(3);
    EXPECT_EQ(groundProbe.count("contact:a"), 1);
    EXPECT_EQ(aProbe.count("contact:b"), 1);
    EXPECT_EQ(zoneProbe.events,
              (std::vector<std::string>{"enter:a", "exit:a", "enter:b", "exit:b"}));
    EXPECT_NEAR(a.transform().position().y, 0.1f, 0.02f) << "resting on the ground";
    // With edges of 0.2 the centres of the stacked pieces lie at 0.1 and 0.3.
    EXPECT_NEAR(b.transform().position().y, 0.3f, 0.02f) << "resting on a";

    // No longer debris: b is put back into the simulation where it lies, still on a.
    body(b).setDebris(false);
    tw.seconds(2);
    EXPECT_NEAR(b.transform().position().y, 0.3f, 0.02f);
    EXPECT_NEAR(a.transform().position().y, 0.1f, 0.02f);
}

// Debris made where it already touches things meets them from its first step on.
TEST_F(ContactTest, DebrisMadeRestingOnThingsStaysOnThem) {
    auto& groundProbe = ground().add<PhysicsProbe>();
    SceneObject& piece = box("piece", {0, 0.1f, 0}, 0.2f, 0.2f);
    body(piece).setDebris(true);
    SceneObject& crate = box("crate", {0, 0.3f, 0}, 0.2f, 0.2f);  // a plain body on top
    // The piece starts with its underside exactly at height 0 and the crate exactly on top of it,
    // so a single step has to be enough to report the touch.
    steps(1);
    EXPECT_EQ(groundProbe.count("contact:piece"), 1);
    tw.seconds(1);
    EXPECT_NEAR(piece.transform().position().y, 0.1f, 0.01f);
    EXPECT_NEAR(crate.transform().position().y, 0.3f, 0.01f);
}

TEST_F(ContactTest, IgnoringWhileTouchingLetsGoAndUndoingItTouchesAgain) {
    SceneObject& g = ground();
    SceneObject& b = box("b", {0, 0.5f, 0});
    auto& probe = b.add<PhysicsProbe>();
    steps(10);
    ASSERT_EQ(probe.count("contact:ground"), 1);
    physics().ignoreContacts(*b.component<Collider>(), *g.component<Collider>());
    // Asked with the colliders the other way round: ignoring holds for the pair, whichever is
    // named first.
    EXPECT_TRUE(physics().contactsIgnored(*g.component<Collider>(), *b.component<Collider>()));
    // 25 steps are 0.5 s, in which free fall covers about 1.2 m, taking the centre from 0.5 to
    // roughly -0.7.
    steps(25);
    EXPECT_LT(b.transform().position().y, -0.5f) << "falls into the ground";
    physics().ignoreContacts(*b.component<Collider>(), *g.component<Collider>(), false);
    // The box has sunk into the ground by now. Starting again from above lets it land cleanly and
    // make the second contact.
    b.transform().setPosition({0, 1, 0});
    tw.seconds(2);
    EXPECT_EQ(probe.count("contact:ground"), 2);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.02f);
}

TEST_F(ContactTest, IgnoringOutlivesDeactivation) {
    SceneObject& g = ground();
    SceneObject& b = box("b", {0, 0.5f, 0});
    physics().ignoreContacts(*b.component<Collider>(), *g.component<Collider>());
    steps(5);
    b.setActive(false);
    b.setActive(true);
    // Put back at resting height, the box would stay there if reactivation had forgotten the
    // ignored pair.
    b.transform().setPosition({0, 0.5f, 0});
    steps(25);
    EXPECT_LT(b.transform().position().y, 0.0f);
}

TEST_F(ContactTest, TriggerReportsOneEnterForABodyStayingInsideAndOneExit) {
    ground();
    // The zone spans heights -1 to 3, so the box starts inside it and the enter comes before the
    // ground contact. The zone also overlaps the ground, yet no event is expected for two static
    // colliders.
    SceneObject& zone = box("zone", {0, 1, 0}, 4.0f, 0);
    zone.component<Collider>()->setTrigger(true);
    auto& zoneProbe = zone.add<PhysicsProbe>();
    SceneObject& b = box("b", {0, 2, 0});
    auto& boxProbe = b.add<PhysicsProbe>();
    tw.seconds(4);  // falls through the zone onto the ground, comes to rest, sleeps
    // A body that falls asleep still counts as inside: no exit comes, and no second enter.
    EXPECT_TRUE(body(b).isSleeping());
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.02f) << "a trigger stops nothing";
    EXPECT_EQ(zoneProbe.events, (std::vector<std::string>{"enter:b"}));
    EXPECT_EQ(boxProbe.events, (std::vector<std::string>{"enter:zone", "contact:ground"}));
    // The zone reaches only to x = 2. The body is asleep when it is moved, and the exit has to
    // come all the same.
    b.transform().setPosition({10, 0.5f, 0});
    steps(3);
    EXPECT_EQ(zoneProbe.events, (std::vector<std::string>{"enter:b", "exit:b"}));
    EXPECT_EQ(boxProbe.count("exit:zone"), 1);
}

TEST_F(ContactTest, KinematicTriggerSensesStaticCollidersAndStaticTriggersSenseNoScenery) {
    SceneObject& wall = box("wall", {0, 0, 0}, 1.0f, 0);
    auto& wallProbe = wall.add<PhysicsProbe>();
    SceneObject& zone = box("zone", {0, 0, 0}, 3.0f, 0);
    zone.component<Collider>()->setTrigger(true);
    auto& zoneProbe = zone.add<PhysicsProbe>();
    // Spans x from 4.5 to 5.5 while the zone ends at 1.5, so it touches nothing until it is moved.
    SceneObject& sensor = box("sensor", {5, 0, 0}, 1.0f, 1.0f);
    body(sensor).setKinematic(true);
    sensor.component<Collider>()->setTrigger(true);
    steps(3);
    EXPECT_TRUE(zoneProbe.events.empty()) << "static trigger and static wall";
    sensor.transform().setPosition({0.2f, 0, 0});
    steps(3);
    EXPECT_EQ(wallProbe.events, (std::vector<std::string>{"enter:sensor"}));
    // Two triggers do report each other here, because one of them sits on a body, even a kinematic
    // one.
    EXPECT_EQ(zoneProbe.events, (std::vector<std::string>{"enter:sensor"}));
}

TEST_F(ContactTest, TriggerRidingOnABodyIgnoresThatBody) {
    ground();
    SceneObject& b = box("b", {0, 0.5f, 0});
    // As a child of b, the aura belongs to b's body, so what it senses is reported to b's probe.
    // With a radius of 2 it reaches the ground from the start, which gives the "enter:ground"
    // event.
    SceneObject& aura = tw.object("aura", &b);
    aura.add<SphereCollider>().setRadius(2);
    aura.component<Collider>()->setTrigger(true);
    auto& bodyProbe = b.add<PhysicsProbe>();
    SceneObject& other = box("other", {5, 0.5f, 0});
    tw.seconds(1);
    EXPECT_EQ(bodyProbe.events, (std::vector<std::string>{"contact:ground", "enter:ground"}));
    // The aura touches the other box, whose near face is at x = 4.5, once b has slid 2.5 m.
    body(b).setVelocity({8, 0, 0});  // slides towards the other box
    tw.seconds(1);
    EXPECT_EQ(bodyProbe.count("enter:other"), 1);
    EXPECT_EQ(bodyProbe.count("enter:b"), 0);
    (void)other;
}

TEST_F(ContactTest, BodyOnADeactivatedObjectNeitherMovesNorCollidesAndResumesAfterwards) {
    SceneObject& parked = box("parked", {0, 5, 0});
    body(parked).setUseGravity(false);
    steps(2);
    parked.setActive(false);
    // Starts straight above the parked box, so its fall passes through the place where the parked
    // box was. There is no ground in this scene to stop it.
    SceneObject& faller = box("faller", {0, 8, 0});
    auto& probe = faller.add<PhysicsProbe>();
    tw.seconds(2);
    EXPECT_EQ(parked.transform().position(), Vec3(0, 5, 0));
    EXPECT_LT(faller.transform().position().y, 0.0f) << "fell through where it was";
    EXPECT_TRUE(probe.events.empty());
    // The ray runs from height 10 down to 2 and so crosses the parked box at 5, but a deactivated
    // collider is not hit.
    EXPECT_FALSE(physics().raycast({0, 10, 0}, {0, -1, 0}, 8).has_value());

    body(parked).setUseGravity(true);
    parked.setActive(true);
    steps(1);
    EXPECT_LT(parked.transform().position().y, 5.0f) << "falls again";
    // Exactly one step of gravity from zero speed: no velocity is left over, and the gravity
    // switched on while inactive has taken hold.
    EXPECT_NEAR(body(parked).velocity().y, -9.81f * Time::kPhysicsStep, 1e-4f) << "starts at rest";
    EXPECT_EQ(physics().raycast({0, 10, 0}, {0, -1, 0}, 8)->object, &parked);
}

// Deactivates or destroys the other object when touched.
struct Breaker : Behaviour {
    bool destroy = false;
    void onContact(const Contact& c) override {
        if (destroy) {
            world().destroy(*c.other);
        } else {
            c.other->setActive(false);
        }
    }
};

TEST_F(ContactTest, CallbacksMayDeactivateOrDestroyWhatTheyTouch) {
    for (bool destroy : {false, true}) {
        // A world of its own for each pass, so the second starts with nothing left from the first.
        TestWorld w(Time::kPhysicsStep);
        SceneObject& floor = w.object("floor");
        floor.transform().setLocalScale({20, 1, 20});
        floor.add<BoxCollider>();
        floor.add<Breaker>().destroy = destroy;
        std::vector<PhysicsProbe*> probes;
        for (int i = 0; i < 5; ++i) {
            SceneObject& b = w.object("b" + std::to_string(i));
            // The same starting height makes the boxes reach the floor together, so one callback
            // removes a box while contacts of others may still be due. They stand 2 m apart with
            // edges of 1 m and do not touch one another.
            b.transform().setPosition({i * 2.0f - 4, 1.5f, 0});
            b.add<BoxCollider>();
            b.add<RigidBody>();
            probes.push_back(&b.add<PhysicsProbe>());
        }
        w.seconds(1);
        for (int i = 0; i < 5; ++i) {
            // The search passes over inactive objects as well as destroyed ones, so null is right
            // for both passes.
            SceneObject* b = w->find("b" + std::to_string(i));
            EXPECT_EQ(b, nullptr) << "gone: " << i;
        }
        // The probes may be read only in the deactivating pass; after destroying, these pointers
        // lead to objects that are gone.
        if (!destroy) {
            for (PhysicsProbe* p : probes)
                EXPECT_TRUE(p->events.empty()) << "deactivated before its turn";
        }
        w.seconds(1);
        // A deactivated body leaves the count just as a destroyed one does.
        EXPECT_EQ(PhysicsWorld::of(w.world()).bodyCount(), 0);
    }
}

TEST_F(ContactTest, FastBodyDestroyedOnContactLeavesNothingBehind) {
    // A fast small body sweeps its motion, and Bullet keeps the swept contacts until the next
    // step: destroying the body when it hits must not leave them pointing at it.
    SceneObject& wall = box("wall", {0, 0, 10}, 2.0f, 0);
    wall.add<Breaker>().destroy = true;
    auto& wallProbe = wall.add<PhysicsProbe>();
    for (int i = 0; i < 3; ++i) {
        SceneObject& shot = tw.object("shot");
        // The wall covers x from -1 to 1 with its front at z = 9, so all three shots hit it. At
        // 40, 50 and 60 m/s they arrive after about 0.22, 0.18 and 0.15 s, in different steps.
        shot.transform().setPosition({i * 0.5f - 0.5f, 0, 0});
        shot.add<SphereCollider>().setRadius(0.1f);
        auto& rb = shot.add<RigidBody>();
        rb.setUseGravity(false);
        rb.setVelocity({0, 0, 40.0f + i * 10});  // 0.8 to 1.2 m per step
    }
    tw.seconds(1);
    // Breaker destroys the shot in the same contact, and the probe on the wall still records it by
    // name. The shots share that name, hence one string counted three times.
    EXPECT_EQ(wallProbe.count("contact:shot"), 3);
    EXPECT_EQ(tw->find("shot"), nullptr);
    EXPECT_EQ(physics().bodyCount(), 0);
    EXPECT_EQ(physics().touchingPairCount(), 0u);
}

struct Thrower : Behaviour {
    void onContact(const Contact&) override { throw std::runtime_error("bad contact"); }
};

TEST_F(ContactTest, AFaultInOneCallbackDoesNotStopTheOthers) {
    ground();
    SceneObject& b = box("b", {0, 1, 0});
    // Sits on the same object as the probe, so both are called for the same contact and the
    // probe's event shows that the exception was held back.
    b.add<Thrower>();
    auto& probe = b.add<PhysicsProbe>();
    tw.seconds(1);
    // Two wordings are accepted: with the component's type name, or with the plain word
    // "component" in its place.
    EXPECT_TRUE(tw.logged("error in Thrower on object 'b': bad contact") ||
                tw.logged("error in component on object 'b': bad contact"));
    EXPECT_EQ(probe.count("contact:ground"), 1);
}

TEST_F(ContactTest, DisabledBehavioursGetNoCallbacks) {
    ground();
    SceneObject& b = box("b", {0, 1, 0});
    auto& probe = b.add<PhysicsProbe>();
    // Only the probe is switched off. The box still has its body and collider and lands within the
    // second, so there is a contact that could have been reported.
    probe.setEnabled(false);
    tw.seconds(1);
    EXPECT_TRUE(probe.events.empty());
}

TEST_F(ContactTest, EventOrderRepeatsExactly) {
    // Plays the same scene in a fresh world and writes its events to out. The positions come from
    // the world's own random generator, so the runs can match only if a new world starts it from
    // the same state.
    auto run = [](std::vector<std::string>& out) {
        TestWorld w(Time::kPhysicsStep);
        SceneObject& g = w.object("ground");
        g.transform().setPosition({0, -0.5f, 0});
        g.transform().setLocalScale({50, 1, 50});
        g.add<BoxCollider>();
        struct Log : Behaviour {
            // Has to be set right after the component is added, since it has no default and the
            // first contact writes through it.
            std::vector<std::string>* out;
            void onContact(const Contact& c) override {
                out->push_back(object().name() + ">" + c.other->name());
            }
        };
        for (int i = 0; i < 40; ++i) {
            SceneObject& b = w.object("b" + std::to_string(i));
            // The braces make C++ evaluate the three draws from left to right, so the random
            // sequence is spent on x, y and z in a fixed order.
            b.transform().setPosition({w->random().range(-2.0f, 2.0f),
                                       w->random().range(0.5f, 6.0f),
                                       w->random().range(-2.0f, 2.0f)});
            b.transform().setLocalScale(Vec3(0.5f));
            b.add<BoxCollider>();
            b.add<RigidBody>();
            b.add<Log>().out = &out;
        }
        w.seconds(3);
    };
    std::vector<std::string> first, second;
    run(first);
    run(second);
    // More events than boxes, so the comparison covers a pile with contacts between boxes and
    // could not pass on two empty lists.
    EXPECT_GT(first.size(), 40u);
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace sb::test
