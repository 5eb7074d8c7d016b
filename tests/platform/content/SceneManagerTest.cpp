// Loading scenes by name and index, asynchronously with held activation, additively; kept
// objects; reloading the current scene.
#include <gtest/gtest.h>

#include "ContentFolder.h"
#include "Probes.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

using test::Marker;
using test::Probe;

// Drives SceneManager against a World and the "loader" content, and checks which scenes are
// loaded, which one is active and which objects live on. A test loads a scene, may run frames, and
// compares loaded(), activeSceneName() and world_.find() with what should remain. A plain load
// asked for between frames switches at once, one asked for inside a callback waits for the end of
// that frame, and an asynchronous one needs at least one frame to build. root_ is declared before
// world_, so it is constructed before the World and destroyed after it.
class Scenes : public ::testing::Test {
  protected:
    Scenes() : root_(test::fixture("loader")) { setLogEcho(false); }
    SceneManager& scenes() { return SceneManager::of(world_); }
    void frame() { world_.frame(1.0f / 60); }
    // Keeps the World's own order, so the comparisons check order as well as names. The scene for
    // kept objects comes last and is listed even when nothing was kept.
    std::vector<std::string> loaded() const {
        std::vector<std::string> out;
        for (Scene* s : world_.scenes())
            out.push_back(s->name());
        return out;
    }
    test::ContentRoot root_;
    World world_{test::TestWorld::kSeed};
};

TEST_F(Scenes, ByNameAndByBuildIndex) {
    ASSERT_TRUE(scenes().loadScene(1));
    EXPECT_EQ(scenes().activeSceneName(), "Other");
    EXPECT_EQ(scenes().activeBuildIndex(), 1);
    ASSERT_TRUE(scenes().loadScene("Turrets"));
    EXPECT_EQ(scenes().activeBuildIndex(), 2);
    EXPECT_EQ(loaded(), (std::vector<std::string>{"Turrets", "Kept"}));
    EXPECT_EQ(world_.find("other"), nullptr) << "a single load replaces the loaded scene";
}

TEST_F(Scenes, AsyncLoadHoldsAtNineTenthsUntilAllowedThenSwitchesAtTheEndOfAFrame) {
    ASSERT_TRUE(scenes().loadScene("Other"));
    scenes().setAsyncBudget(2);  // a few units a frame, so the build spans frames
    auto op = scenes().loadSceneAsync("Values");
    op->setAllowSceneActivation(false);
    EXPECT_EQ(op->progress(), 0.0f);

    std::vector<float> seen;
    // Forty frames outlast the build at this budget, so the last readings show the hold and not
    // the building.
    for (int i = 0; i < 40; ++i) {
        frame();
        seen.push_back(op->progress());
        EXPECT_FALSE(op->isDone());
        EXPECT_EQ(scenes().activeSceneName(), "Other") << "frame " << i;
        EXPECT_EQ(world_.find("probe"), nullptr) << "the scene being built is not visible";
    }
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "progress only climbs";
    EXPECT_GT(seen.front(), 0.0f);
    // A first reading below 0.9 shows that the build really spans frames; had it finished in one,
    // the climb would go untested.
    EXPECT_LT(seen.front(), 0.9f);
    EXPECT_FLOAT_EQ(seen.back(), 0.9f) << "held at 0.9 while activation is not allowed";
    // std::count compares exactly, so at least six of the forty readings must equal 0.9f to the
    // bit.
    EXPECT_GT(std::count(seen.begin(), seen.end(), 0.9f), 5);

    // Allowed during a frame: still the old scene for the rest of that frame, the new one
    // from its end.
    struct AllowOnFrame : Behaviour {
        std::shared_ptr<SceneLoadOperation> op;
        std::string sceneAfterAllow;
        void onFrame() override {
            op->setAllowSceneActivation(true);
            // Read straight after allowing, in the same callback, so a switch made on the spot
            // would show up here as Values.
            sceneAfterAllow = world().activeScene()->name();
        }
    };
    auto& allow = world_.keptScene().world().createObject("allower").add<AllowOnFrame>();
    // Kept so that the component outlives the switch: sceneAfterAllow is read through allow after
    // Other is gone.
    world_.keepAcrossLoads(allow.object());
    allow.op = op;
    frame();
    EXPECT_EQ(allow.sceneAfterAllow, "Other");
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(scenes().activeSceneName(), "Values");
    EXPECT_EQ(scenes().activeBuildIndex(), 0);
    EXPECT_NE(world_.find("probe"), nullptr);
    EXPECT_EQ(world_.find("other"), nullptr);
}

TEST_F(Scenes, AsyncLoadAllowedFromTheStartSwitchesAsSoonAsItIsBuilt) {
    ASSERT_TRUE(scenes().loadScene("Other"));
    // Index 2 is Turrets. The budget is left at its default here, which builds the whole scene in
    // one frame.
    auto op = scenes().loadSceneAsync(2);
    EXPECT_EQ(scenes().activeSceneName(), "Other") << "nothing happens before a frame";
    frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(scenes().activeSceneName(), "Turrets");
}

TEST_F(Scenes, AdditiveLoadKeepsTheCurrentSceneAndUnloadRemovesOnlyTheAddedOne) {
    ASSERT_TRUE(scenes().loadScene("Other"));
    // A Ref reads null once its object is destroyed, so it tells the original object from a
    // reloaded one of the same name, which find alone cannot do.
    Ref<SceneObject> other(world_.find("other"));
    ASSERT_TRUE(scenes().loadScene("Turrets", LoadMode::Additive));
    EXPECT_EQ(loaded(), (std::vector<std::string>{"Other", "Turrets", "Kept"}));
    EXPECT_EQ(scenes().activeSceneName(), "Other") << "the active scene stays";
    EXPECT_TRUE(other);
    EXPECT_NE(world_.find("left"), nullptr);

    auto op = scenes().loadSceneAsync("Values", LoadMode::Additive);
    frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(loaded(), (std::vector<std::string>{"Other", "Turrets", "Values", "Kept"}));

    // Between frames an unload takes effect at once: the list and the lookup are checked with no
    // frame run in between.
    ASSERT_TRUE(scenes().unloadScene("Turrets"));
    EXPECT_EQ(loaded(), (std::vector<std::string>{"Other", "Values", "Kept"}));
    EXPECT_EQ(world_.find("left"), nullptr);
    EXPECT_TRUE(other);
    EXPECT_FALSE(scenes().unloadScene("Turrets")) << "no longer loaded";
    EXPECT_FALSE(scenes().unloadScene("Kept")) << "kept objects are no scene to unload";
}

TEST_F(Scenes, KeptObjectSurvivesLoadsAndReloadingTheCurrentSceneRestartsItFromItsFile) {
    ASSERT_TRUE(scenes().loadScene("Values"));
    SceneObject& marker = *world_.find("marker");
    world_.keepAcrossLoads(marker);
    Ref<SceneObject> kept(&marker);
    Ref<SceneObject> probe(world_.find("probe"));
    // 1000 marks this copy. The file gives -42, so the count tells a rebuilt probe from one that
    // was carried over.
    probe->component<Probe>()->count = 1000;

    ASSERT_TRUE(scenes().loadScene("Other"));
    frame();
    ASSERT_TRUE(scenes().loadScene("Values"));
    frame();
    EXPECT_TRUE(kept) << "kept across two loads";
    EXPECT_EQ(kept->component<Marker>()->id, 7);
    EXPECT_FALSE(probe) << "the old copy is gone";
    ASSERT_NE(world_.find("probe"), nullptr);

    probe.reset(world_.find("probe"));
    probe->component<Probe>()->count = 1000;
    // Values has index 0 and is already active, so this must rebuild the scene and not treat the
    // request as done.
    ASSERT_TRUE(scenes().loadScene(scenes().activeBuildIndex()));
    EXPECT_FALSE(probe);
    EXPECT_EQ(world_.find("probe")->component<Probe>()->count, -42) << "fresh from the file";
    // The file's own marker comes back; the kept one stays as well.
    int markers = 0;
    world_.forEachObject([&](SceneObject& o) {
        markers += o.name() == "marker";
        return true;
    });
    // Values was loaded three times, which made three markers: the first was kept, the second went
    // with its scene at the reload, and the third belongs to the scene now loaded.
    EXPECT_EQ(markers, 2);
}

TEST_F(Scenes, LoadAskedForDuringAFrameSwitchesAtItsEnd) {
    ASSERT_TRUE(scenes().loadScene("Switching"));
    Ref<SceneObject> switcher(world_.find("switcher"));
    frame();  // its first frame asks for Other
    EXPECT_FALSE(switcher);
    EXPECT_EQ(scenes().activeSceneName(), "Other");
    EXPECT_EQ(world_.find("switcher"), nullptr);
}

TEST_F(Scenes, OfTwoSingleLoadsInOneFrameOnlyTheLastStarts) {
    ASSERT_TRUE(scenes().loadScene("Other"));
    struct TwoLoads : Behaviour {
        void onFrame() override {
            SceneManager::of(world()).loadScene("Values");
            // Takes the place of the request above, which is still waiting for the end of the
            // frame.
            SceneManager::of(world()).loadScene("Turrets");
        }
    };
    world_.find("other")->add<TwoLoads>();
    // The counter is static and includes probes made by earlier loads, so it is cleared just
    // before the frame under test.
    Probe::created = 0;
    frame();
    EXPECT_EQ(scenes().activeSceneName(), "Turrets");
    EXPECT_EQ(loaded(), (std::vector<std::string>{"Turrets", "Kept"}));
    // Turrets has its own probes (left, right, flag, heavy, watcher); Values' never ran.
    EXPECT_EQ(Probe::created, 5);
}

TEST_F(Scenes, ASceneThatAsksForAnotherWhileItStartsGetsItAtTheNextFrameEnd) {
    test::ContentFolder folder;
    folder.write("build.json", R"({"scenes": [{"name": "A", "file": "scenes/A.json"},
                                              {"name": "B", "file": "scenes/B.json"}]})");
    folder.write(
        "scenes/A.json",
        R"({"objects": [{"name": "a", "components": [{"type": "Switcher", "atCreate": "B"}]}]})");
    folder.write("scenes/B.json", R"({"objects": [{"name": "b"}]})");
    World world;
    SceneManager& m = SceneManager::of(world);
    // The Switcher asks for B while this call is still starting A. The request is held back, so
    // the call returns with A active and its object in place.
    ASSERT_TRUE(m.loadScene("A"));
    EXPECT_EQ(m.activeSceneName(), "A") << "not switched away while A is still starting";
    EXPECT_NE(world.find("a"), nullptr);
    world.frame(1.0f / 60);
    EXPECT_EQ(m.activeSceneName(), "B");
}

}  // namespace
}  // namespace sb
