// Releasing unused assets drops only what nothing holds: what is in use stays cached and
// shared, so a scene loaded again finds its prefabs' templates and builds none twice.
#include <gtest/gtest.h>

#include <memory>

#include "ContentFolder.h"
#include "platform/content/Prefab.h"
#include "platform/content/PrefabLibrary.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

TEST(AssetRelease, KeepsWhatIsHeldAndDropsWhatIsNot) {
    test::ContentRoot root(test::fixture("loader"));
    std::string err;
    std::shared_ptr<Prefab> held = Assets::load<Prefab>("prefabs/turret.json", err);
    ASSERT_TRUE(held) << err;
    std::weak_ptr<Prefab> loose = Assets::load<Prefab>("prefabs/variant.json", err);
    ASSERT_FALSE(loose.expired()) << "the cache holds it until released";

    Assets::releaseUnused();
    EXPECT_TRUE(loose.expired()) << "nothing else held it";
    EXPECT_EQ(Assets::load<Prefab>("prefabs/turret.json", err), held)
        << "an asset in use stays the one shared object";
    EXPECT_EQ(Assets::cachedCount(), 1u);
    held.reset();
    Assets::releaseUnused();
    EXPECT_EQ(Assets::cachedCount(), 0u);
}

TEST(AssetRelease, ASceneLoadedAgainReusesItsTemplates) {
    setLogEcho(false);
    test::ContentRoot root(test::fixture("loader"));
    World world(test::TestWorld::kSeed);
    SceneManager& scenes = SceneManager::of(world);
    ASSERT_TRUE(scenes.loadScene("Turrets")) << scenes.lastError();
    world.frame(1.0f / 60);
    const size_t templates = PrefabLibrary::of(world).checkpoint();
    const size_t objects = world.objectCount();
    ASSERT_GT(templates, 0u);
    for (int i = 0; i < 3; ++i) {
        // What the game does on entering its gameplay scene, then the level started again.
        Assets::releaseUnused();
        ASSERT_TRUE(scenes.loadScene("Turrets")) << scenes.lastError();
        world.frame(1.0f / 60);
    }
    EXPECT_EQ(PrefabLibrary::of(world).checkpoint(), templates);
    EXPECT_EQ(world.objectCount(), objects) << "no second set of templates";
}

}  // namespace
}  // namespace sb
