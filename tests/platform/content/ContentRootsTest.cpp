// Content spread over two roots (what the build generated, then the hand-made content) reads
// as one folder: lookups, scene loads and the content check alike.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ContentFolder.h"
#include "platform/content/ContentCheck.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace sb {
namespace {

using ::testing::HasSubstr;

const std::string kBuild = R"({"scenes": [{"name": "A", "file": "scenes/A.json"}]})";
const std::string kScene = R"({"objects": [{"name": "a", "prefab": "prefabs/p.json"}]})";
const std::string kPrefab = R"({"name": "p"})";

// A generated and a hand-made folder, searched in that order while the fixture lives (the
// folders put the roots back as they go).
struct TwoRoots {
    test::ContentFolder generated;
    test::ContentFolder handMade;
    TwoRoots() { Assets::setContentRoots({generated.root(), handMade.root()}); }
};

TEST(ContentRoots, APathNamesTheFileOfTheFirstRootThatHasIt) {
    TwoRoots roots;
    roots.generated.write("sprites/a.png", "g");
    roots.handMade.write("sprites/a.png", "h");
    roots.handMade.write("sprites/b.png", "h");
    std::string error;
    EXPECT_EQ(Assets::resolve("sprites/a.png", error), roots.generated.root() / "sprites/a.png");
    EXPECT_EQ(Assets::resolve("sprites/b.png", error), roots.handMade.root() / "sprites/b.png");
    // A file no root has is named below the first, where it is then not found.
    EXPECT_EQ(Assets::resolve("sprites/c.png", error), roots.generated.root() / "sprites/c.png");
    // Unsafe paths stay refused.
    EXPECT_TRUE(Assets::resolve("../x.png", error).empty());
    EXPECT_THAT(error, HasSubstr("inside the content folder"));
    EXPECT_EQ(Assets::relativeName(roots.handMade.root() / "prefabs/p.json"), "prefabs/p.json");
    EXPECT_EQ(Assets::relativeName("/elsewhere/p.json"), "");
}

TEST(ContentRoots, AGeneratedSceneLoadsWithTheHandMadeBuildListAndPrefabs) {
    setLogEcho(false);
    TwoRoots roots;
    roots.handMade.write("build.json", kBuild);
    roots.handMade.write("prefabs/p.json", kPrefab);
    roots.generated.write("scenes/A.json", kScene);
    World world;
    ASSERT_TRUE(SceneManager::of(world).loadScene("A")) << SceneManager::of(world).lastError();
    EXPECT_NE(world.find("a"), nullptr);
}

TEST(ContentRoots, TheCheckTreatsTheRootsAsOneFolder) {
    setLogEcho(false);
    TwoRoots roots;
    roots.handMade.write("build.json", kBuild);
    roots.handMade.write("prefabs/p.json", kPrefab);
    // The listed scene is found in the generated root...
    ContentCheck::Result missing = ContentCheck::run(Assets::contentRoots());
    EXPECT_THAT(missing.error.text(), HasSubstr("no such file: scenes/A.json"));
    roots.generated.write("scenes/A.json", kScene);
    ContentCheck::Result ok = ContentCheck::run(Assets::contentRoots());
    EXPECT_TRUE(ok.ok) << ok.error.text();
    EXPECT_EQ(ok.filesChecked, 3);
    // ...and a fault there is reported by its content path, as one in the sources would be.
    roots.generated.write("scenes/Spare.json", R"({"objects": [{"name": 3}]})");
    ContentCheck::Result bad = ContentCheck::run(Assets::contentRoots());
    EXPECT_FALSE(bad.ok);
    EXPECT_THAT(bad.error.text(), HasSubstr("scenes/Spare.json: /objects/0/name"));
    // A root that is not a folder is a fault of its own, not an empty folder.
    EXPECT_THAT(ContentCheck::run({roots.handMade.root(), "/no/such/folder"}).error.text(),
                HasSubstr("no such content folder"));
}

}  // namespace
}  // namespace sb
