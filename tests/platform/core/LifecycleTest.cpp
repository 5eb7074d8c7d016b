// The order in which the World calls components: creation, enabling, first run, frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "support/TestWorld.h"

// A registered type, so that instantiate can copy its fields.
struct CloneProbe : sb::Behaviour {
    // The test points inner at a child of the template and outer at an object outside it, since
    // instantiate must treat the two differently.
    sb::Ref<sb::SceneObject> inner, outer;
    int count = 0;
    std::vector<std::string> names;
    // Left out of the registered fields, so a copy starts from 0 and counts its own onCreate
    // calls. Were it copied, the original's 1 would turn into 2.
    int created = 0;
    // Stays -1 until onCreate runs, then holds the count seen at that moment, which shows whether
    // the fields were filled before creation.
    int countAtCreate = -1;
    void onCreate() override {
        ++created;
        countAtCreate = count;
    }
};

SB_REFLECT(CloneProbe, sb::Behaviour) {
    r.field("inner", &CloneProbe::inner);
    r.field("outer", &CloneProbe::outer);
    r.field("count", &CloneProbe::count);
    r.field("names", &CloneProbe::names);
}

namespace sb {
namespace {

using Events = std::vector<std::string>;

// Writes "<tag>:<callback>" for every callback it gets.
struct Recorder : Behaviour {
    // The log is passed in, not owned, so several recorders can write to one list and the order
    // between objects can be compared.
    Recorder(Events* o, std::string t) : out(o), tag(std::move(t)) {}
    Events* out;
    std::string tag;
    void rec(const char* what) { out->push_back(tag + ":" + what); }
    void onCreate() override { rec("create"); }
    void onEnable() override { rec("enable"); }
    void onStart() override { rec("start"); }
    void onFrame() override { rec("frame"); }
    void onAfterFrame() override { rec("after"); }
    void onPhysicsStep() override { rec("physics"); }
    void onDisable() override { rec("disable"); }
    void onDestroy() override { rec("destroy"); }
};

Recorder& recorder(SceneObject& o, Events& ev, std::string tag) {
    // Constructed with its log, since a live object runs onCreate inside add().
    return o.add<Recorder>(&ev, std::move(tag));
}

int countOf(const Events& ev, const std::string& e) {
    return static_cast<int>(std::count(ev.begin(), ev.end(), e));
}

// An event that never happened gets ev.size(), past every real position, so a missing start also
// fails a check that it came before something else.
size_t indexOf(const Events& ev, const std::string& e) {
    return static_cast<size_t>(std::find(ev.begin(), ev.end(), e) - ev.begin());
}

TEST(Lifecycle, LoadingRunsEveryCreateAndEnableInFileOrderBeforeAnyStart) {
    setLogEcho(false);
    World world;
    Events ev;
    Scene& scene = world.createScene("S", 0);
    // Built while the scene is not running, as the loader does: a, a/b (two components), c.
    SceneObject& a = world.createObjectIn(scene, "a");
    SceneObject& b = world.createObjectIn(scene, "b", &a.transform());
    SceneObject& c = world.createObjectIn(scene, "c");
    recorder(a, ev, "a");
    recorder(b, ev, "b1");
    recorder(b, ev, "b2");
    recorder(c, ev, "c");
    EXPECT_TRUE(ev.empty()) << "no callbacks before the scene starts";
    // Each component is created and enabled before the next one is created; there is no separate
    // pass for enabling. Both components of b take their turn in the order they were added.
    world.startScene(scene);
    EXPECT_EQ(ev, (Events{"a:create", "a:enable", "b1:create", "b1:enable", "b2:create",
                          "b2:enable", "c:create", "c:enable"}));
    ev.clear();
    // The frame lasts 1/60 s, less than the 0.02 s that holds one physics step, so the expected
    // list has no physics entries.
    world.frame(1.0f / 60);
    // First frame: every start before any frame; then the frame passes in the same order.
    EXPECT_EQ(ev, (Events{"a:start", "b1:start", "b2:start", "c:start", "a:frame", "b1:frame",
                          "b2:frame", "c:frame", "a:after", "b1:after", "b2:after", "c:after"}));
}

TEST(Lifecycle, StartRunsOnceBeforeFirstFrameAndFirstPhysicsStepAndNeverWhileDisabled) {
    test::TestWorld tw(0.03f);  // every frame holds a physics step
    Events ev;
    auto& on = recorder(tw.object("on"), ev, "on");
    auto& off = recorder(tw.object("off"), ev, "off");
    // The component was already created and enabled when it was added. It is disabled before the
    // first frame, so its start is still owed.
    off.setEnabled(false);
    tw.frames(3);
    EXPECT_EQ(countOf(ev, "on:start"), 1);
    EXPECT_LT(indexOf(ev, "on:start"), indexOf(ev, "on:physics"));
    EXPECT_LT(indexOf(ev, "on:start"), indexOf(ev, "on:frame"));
    EXPECT_EQ(countOf(ev, "off:start"), 0);
    EXPECT_EQ(countOf(ev, "off:frame"), 0);
    EXPECT_EQ(countOf(ev, "off:create"), 1) << "creation does not wait for enabling";
    off.setEnabled(true);
    // Enabling wrote its own event straight away; clearing the log leaves only what the next frame
    // does.
    ev.clear();
    tw.frame();
    // The object "off" was made after "on", yet its start leads the log, because owed starts run
    // before any physics step or frame callback.
    EXPECT_EQ(ev.front(), "off:start");
    EXPECT_EQ(countOf(ev, "on:start"), 0);
    (void)on;
}

// Creates an object with a recorder from inside onFrame, once.
struct Spawner : Behaviour {
    Events* out = nullptr;
    bool done = false;
    void onFrame() override {
        // Without this guard each frame would make another child, and the second frame's log would
        // hold a new spawn as well.
        if (done) return;
        done = true;
        // Logged before the child is made, so the order shows that its create and enable run
        // inside this callback and do not wait for the frame to end.
        out->push_back("spawn");
        recorder(world().createObject("child"), *out, "new");
    }
};

TEST(Lifecycle, ObjectMadeDuringFrameStartsBeforeNextPhysicsAndFramesFromTheNextFrame) {
    test::TestWorld tw(0.02f);  // one physics step per frame
    Events ev;
    tw.add<Spawner>("spawner").out = &ev;
    tw.frame();
    // Created and enabled at once, but no frame of its own yet.
    EXPECT_EQ(ev, (Events{"spawn", "new:create", "new:enable"}))
        << "created and enabled at once; no frame callbacks before its first run";
    ev.clear();
    tw.frame();
    // The start owed since the previous frame comes before the physics step, so no step reaches a
    // component that has not started.
    EXPECT_EQ(ev, (Events{"new:start", "new:physics", "new:frame", "new:after"}));
}

TEST(Lifecycle, DeactivatingAParentDisablesEverythingBelowAndReactivatingEnablesAgain) {
    test::TestWorld tw;
    Events ev;
    SceneObject& parent = tw.object("p");
    // The middle object has no recorder: the change must pass through it to reach the grandchild.
    SceneObject& child = tw.object("c", &parent);
    SceneObject& grandchild = tw.object("g", &child);
    recorder(parent, ev, "p");
    recorder(grandchild, ev, "g");
    tw.frame();
    ev.clear();
    parent.setActive(false);
    // No frame has run since setActive, so the callbacks come from inside that call, the parent's
    // before the grandchild's.
    EXPECT_EQ(ev, (Events{"p:disable", "g:disable"}));
    EXPECT_FALSE(grandchild.activeInTree());
    // activeSelf is the object's own switch and is left alone by its parents; activeInTree also
    // needs every object above it to be active. That is how reactivating the parent can restore
    // the earlier state.
    EXPECT_TRUE(grandchild.activeSelf());
    ev.clear();
    tw.frame();
    EXPECT_TRUE(ev.empty());
    parent.setActive(true);
    EXPECT_EQ(ev, (Events{"p:enable", "g:enable"}));
    // An inactive child stays inactive under a reactivated parent.
    child.setActive(false);
    parent.setActive(false);
    ev.clear();
    parent.setActive(true);
    // The grandchild's own switch is on, but the child between them is off, so nothing below the
    // child is enabled.
    EXPECT_EQ(ev, (Events{"p:enable"}));
}

TEST(Lifecycle, CreationWaitsForTheFirstActivation) {
    test::TestWorld tw;
    Events ev;
    SceneObject& o = tw.object("late");
    // Switched off before the component is added; on an active object add() would run onCreate at
    // once.
    o.setActive(false);
    recorder(o, ev, "late");
    EXPECT_TRUE(ev.empty());
    o.setActive(true);
    EXPECT_EQ(ev, (Events{"late:create", "late:enable"}));
}

TEST(Lifecycle, DestroyedObjectIsGoneAtTheEndOfItsFrameAndReferencesReadNull) {
    test::TestWorld tw;
    Events ev;
    SceneObject& o = tw.object("doomed");
    SceneObject& below = tw.object("below", &o);
    Recorder& r = recorder(o, ev, "d");
    // Three references to watch: the object itself, an object below it and a component on it.
    // Destroying the object must turn all of them null.
    Ref<SceneObject> ref(&o), belowRef(&below);
    Ref<Recorder> compRef(&r);
    tw.frame();
    ev.clear();
    // Only marks the object. The callbacks have run and the references read null once the next
    // frame has ended.
    tw->destroy(o);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    EXPECT_EQ(o.component<Recorder>(), nullptr) << "but no longer hands out its components";
    tw.frame();
    EXPECT_EQ(countOf(ev, "d:frame"), 0) << "skipped for the rest of its frame";
    EXPECT_EQ(countOf(ev, "d:disable"), 1);
    EXPECT_EQ(countOf(ev, "d:destroy"), 1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(belowRef);
    EXPECT_FALSE(compRef);
    EXPECT_TRUE(ref.wasDestroyed());
    EXPECT_EQ(tw->find("doomed"), nullptr);
    // Using a dead reference throws and never reaches the freed object, so a stale reference in a
    // component becomes a fault that can be caught.
    EXPECT_THROW((void)ref->name(), NullReference);
}

// Objects come from a free list: a reference to a destroyed one reads null even when a new
// object now lies where it was, and the first reference to an object is as good as any.
TEST(Lifecycle, AReferenceStaysNullWhenANewObjectTakesTheDestroyedOnesPlace) {
    test::TestWorld tw;
    SceneObject& old = tw.object("old");
    // The address is noted while the object is alive, to compare later without touching the
    // destroyed object.
    const void* where = &old;
    Ref<SceneObject> ref(&old);
    tw->destroy(old);
    tw.frame();
    SceneObject& fresh = tw.object("fresh");
    // An ASSERT, because the checks below prove nothing unless the new object really lies at the
    // old address.
    ASSERT_EQ(static_cast<const void*>(&fresh), where) << "the freed place is taken again";
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref.wasDestroyed());
    EXPECT_THROW((void)ref->name(), NullReference);
    // Two references to the new object in the reused place; both must turn null when it is
    // destroyed, just as for a first occupant.
    Ref<SceneObject> first(&fresh), second(&fresh);
    EXPECT_EQ(first.get(), &fresh);
    tw->destroy(fresh);
    tw.frame();
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
}

TEST(Lifecycle, DelayedDestroyWaitsScaledTime) {
    test::TestWorld tw(0.1f);
    Ref<SceneObject> ref(&tw.object("x"));
    // At 0.1 s a frame, three frames reach 0.3 s and the object is still there; the fourth reaches
    // 0.4 s, past 0.35, and it goes.
    tw->destroy(*ref, 0.35f);
    tw.frames(3);
    EXPECT_TRUE(ref);
    tw.frame();
    EXPECT_FALSE(ref);
}

TEST(Lifecycle, ObjectDestroyedDuringAPassIsSkippedByTheRestOfIt) {
    test::TestWorld tw;
    Events ev;
    struct Killer : Behaviour {
        Ref<SceneObject> victim;
        void onFrame() override {
            if (victim) world().destroy(*victim);
        }
    };
    // Added before the victim, so its onFrame runs first in the pass. The other way round the
    // victim would have had its frame callback before being destroyed.
    auto& k = tw.add<Killer>("killer");
    SceneObject& victim = tw.object("victim");
    recorder(victim, ev, "v");
    k.victim = &victim;
    tw.frame();
    EXPECT_EQ(countOf(ev, "v:frame"), 0);
    EXPECT_EQ(countOf(ev, "v:destroy"), 1);
}

TEST(Lifecycle, FaultInOneComponentDoesNotStopTheOthers) {
    test::TestWorld tw;
    Events ev;
    struct Faulty : Behaviour {
        // Never set, so the call in onFrame throws a NullReference in the middle of the frame
        // pass.
        Ref<SceneObject> missing;
        void onFrame() override { (void)missing->name(); }
    };
    tw.add<Faulty>("faulty");
    // Made after the faulty object, so its frame callback comes later in the same pass and shows
    // that the pass went on. The fault itself ends up in the log.
    recorder(tw.object("fine"), ev, "fine");
    tw.frame();
    EXPECT_EQ(countOf(ev, "fine:frame"), 1);
    ASSERT_FALSE(tw.log().lines().empty());
    EXPECT_NE(tw.log().lines().back().find("null reference"), std::string::npos);
}

TEST(Lifecycle, ComponentLookupFindsDerivedTypesAndBelow) {
    test::TestWorld tw;
    Events ev;
    SceneObject& root = tw.object("root");
    SceneObject& child = tw.object("child", &root);
    Recorder& r = recorder(child, ev, "r");
    // component() looks at the object alone, while componentBelow() goes down the tree, so the
    // child's recorder is found only by the second.
    EXPECT_EQ(root.component<Recorder>(), nullptr);
    EXPECT_EQ(root.componentBelow<Recorder>(), &r);
    EXPECT_EQ(child.component<Behaviour>(), &r) << "derived classes count";
    EXPECT_EQ(root.transform().find("child"), &child.transform());
    EXPECT_EQ(root.transform().find("nope"), nullptr);
    EXPECT_EQ(root.transform().child(0), &child.transform());
    EXPECT_EQ(root.transform().child(1), nullptr) << "out of range is null, not a crash";
    EXPECT_EQ(root.transform().child(-1), nullptr);
    child.setTag("Player");
    EXPECT_EQ(tw->findWithTag("Player"), &child);
    EXPECT_EQ(tw->find("root/child"), &child);
    root.setActive(false);
    // The child's own switch is still on; it is hidden because its parent is inactive.
    EXPECT_EQ(tw->findWithTag("Player"), nullptr) << "lookup sees active objects only";
}

TEST(Lifecycle, KeptObjectSurvivesUnloadingItsScene) {
    World world;
    Scene& a = world.createScene("A", 0);
    world.startScene(a);
    SceneObject& keep = world.createObjectIn(a, "keep");
    SceneObject& drop = world.createObjectIn(a, "drop");
    // Takes the object out of the fate of scene A, so it must come before the unload. The other
    // object, made in the same way, shows what happens without it.
    world.keepAcrossLoads(keep);
    Ref<SceneObject> k(&keep), d(&drop);
    world.unloadScene(a);
    EXPECT_TRUE(k);
    EXPECT_FALSE(d);
    EXPECT_TRUE(keep.activeInTree());
}

TEST(Lifecycle, InstantiateCopiesFieldsAndPointsInternalReferencesIntoTheCopy) {
    test::TestWorld tw;
    SceneObject& original = tw.object("tmpl");
    SceneObject& part = tw.object("part", &original);
    SceneObject& outside = tw.object("outside");
    // The template is live, so its onCreate runs here, while count is still 0. The fields set
    // below come too late for that call.
    auto& h = original.add<CloneProbe>();
    h.inner = &part;
    h.outer = &outside;
    h.count = 7;
    h.names = {"a", "b"};
    SceneObject& copy = tw->instantiate(original, Vec3(5, 0, 0), math::identity());
    // A second copy, to show that each gets its own part and that inner does not lead from one
    // copy into the other.
    SceneObject& copy2 = tw->instantiate(original, Vec3(-5, 0, 0), math::identity());
    auto* c = copy.component<CloneProbe>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->count, 7);
    EXPECT_EQ(c->names, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(copy.transform().childCount(), 1);
    EXPECT_EQ(c->inner.get(), &copy.transform().child(0)->object()) << "inner ref follows the copy";
    EXPECT_EQ(c->outer.get(), &outside) << "outer ref still points outside";
    EXPECT_NE(copy2.component<CloneProbe>()->inner.get(), c->inner.get());
    EXPECT_FLOAT_EQ(copy.transform().position().x, 5.0f);
    EXPECT_EQ(c->created, 1) << "the copy is created once, after its fields are filled";
    // The copy saw 7 in its onCreate, where the template had seen 0, so the fields were copied
    // before the callback ran.
    EXPECT_EQ(c->countAtCreate, 7);
}

}  // namespace
}  // namespace sb
