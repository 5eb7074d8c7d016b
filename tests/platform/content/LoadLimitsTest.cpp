// One load makes a bounded number of objects and components and nests prefabs a bounded
// number of files deep, counting every prefab copy and the templates built on the way, so that
// a few small files placing one another cannot take the memory. Past a limit the load stops
// with a message that names the prefab chain, and leaves nothing behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "ContentFolder.h"
#include "platform/content/PrefabLibrary.h"
#include "platform/content/SceneBuilder.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace sb {
namespace {

using ::testing::HasSubstr;

std::string instance(int n) {
    return R"({"prefab": "prefabs/p)" + std::to_string(n) + R"(.json"})";
}

// prefabs/p1.json places p2, which places p3, ... down to p`files`, which is one object.
void writeChain(test::ContentFolder& folder, int files) {
    for (int i = 1; i <= files; ++i) {
        std::string children = i < files ? R"(, "children": [)" + instance(i + 1) + "]" : "";
        folder.write("prefabs/p" + std::to_string(i) + ".json",
                     R"({"name": "p)" + std::to_string(i) + "\"" + children + "}");
    }
}

struct Built {
    bool ok;
    std::string error;
    size_t objectsLeft;  // in the World after a failed build
};

Built buildScene(test::ContentFolder& folder, const std::string& objects) {
    folder.write("scenes/S.json", R"({"objects": [)" + objects + "]}");
    World world(1);
    SceneBuilder builder(world, "scenes/S.json", "S", 0);
    Built b{builder.run(), builder.error().text(), 0};
    if (!b.ok) b.objectsLeft = world.objectCount();
    return b;
}

TEST(LoadLimits, PrefabsNestUpToTheDepthLimitAndNoFurther) {
    setLogEcho(false);
    constexpr int kLimit = SceneBuilder::kMaxPrefabDepth;
    struct Case {
        const char* what;
        int files;  // the length of the chain p1 > p2 > ...
        std::string objects;
        bool ok;
        std::string message;
    };
    const Case cases[] = {
        {"the limit", kLimit, instance(1), true, ""},
        {"one past it", kLimit + 1, instance(1), false,
         "prefabs nested more than 16 deep: prefabs/p1.json > prefabs/p2.json > "},
        // The deep end is built first, by the first object; the second reaches it through
        // templates found ready, which count as deep as if they were built on the way.
        {"one past it, the deep end built first", kLimit + 1,
         instance(kLimit / 2) + ", " + instance(1), false,
         "prefabs nested more than 16 deep: prefabs/p1.json > "},
        // A stack of builds inside builds, stopped long before it could run out.
        {"a thousand files", 1000, instance(1), false, "prefabs nested more than 16 deep"},
    };
    for (const Case& c : cases) {
        test::ContentFolder folder;
        writeChain(folder, c.files);
        Built b = buildScene(folder, c.objects);
        EXPECT_EQ(b.ok, c.ok) << c.what << ": " << b.error;
        if (!c.ok) {
            EXPECT_THAT(b.error, HasSubstr("scenes/S.json: /objects/")) << c.what;
            EXPECT_THAT(b.error, HasSubstr(c.message)) << c.what;
            EXPECT_EQ(b.objectsLeft, 0u) << c.what;
        }
    }
}

// A prefab of 1,000 objects placed k times: the template's own 1,000 and k copies of it.
TEST(LoadLimits, ObjectsAreCountedOverCopiesAndTemplatesUpToTheLimit) {
    setLogEcho(false);
    constexpr size_t kLimit = SceneBuilder::kMaxObjects;
    static_assert(kLimit % 1000 == 0);
    test::ContentFolder folder;
    std::string children;
    for (int i = 1; i < 1000; ++i)
        children += std::string(i > 1 ? ", " : "") + R"({"name": "c"})";
    folder.write("prefabs/p1.json", R"({"name": "big", "children": [)" + children + "]}");
    auto copies = [](size_t k) {
        std::string objects;
        for (size_t i = 0; i < k; ++i)
            objects += std::string(i > 0 ? ", " : "") + instance(1);
        return objects;
    };
    Built atLimit = buildScene(folder, copies(kLimit / 1000 - 1));
    EXPECT_TRUE(atLimit.ok) << atLimit.error;

    Built past = buildScene(folder, copies(kLimit / 1000));
    EXPECT_FALSE(past.ok);
    EXPECT_THAT(past.error,
                HasSubstr("scenes/S.json: /objects/199/prefab: the load would make more than "
                          "200000 objects, 200000 made so far and a copy of prefabs/p1.json "
                          "making 1000 more (prefab chain: prefabs/p1.json)"));
    EXPECT_EQ(past.objectsLeft, 0u);
}

TEST(LoadLimits, ComponentsAreCountedLikeObjects) {
    setLogEcho(false);
    test::ContentFolder folder;
    // 1,000 components a copy: the limit is reached at the copy that would pass it.
    std::string components;
    for (int i = 0; i < 1000; ++i)
        components += std::string(i > 0 ? ", " : "") + R"({"type": "Marker"})";
    folder.write("prefabs/p1.json", R"({"name": "heavy", "components": [)" + components + "]}");
    std::string objects;
    const size_t copies = SceneBuilder::kMaxComponents / 1000;
    for (size_t i = 0; i < copies; ++i)
        objects += std::string(i > 0 ? ", " : "") + instance(1);
    Built b = buildScene(folder, objects);
    EXPECT_FALSE(b.ok);
    EXPECT_THAT(b.error, HasSubstr("/objects/" + std::to_string(copies - 1) +
                                   "/prefab: the load would make more than 400000 components"));
    EXPECT_EQ(b.objectsLeft, 0u);
}

// What a template records for the copies of it: the objects and components one copy makes and
// how many prefab files deep it is.
TEST(LoadLimits, ATemplateKnowsWhatACopyMakes) {
    setLogEcho(false);
    test::ContentFolder folder;
    folder.write("prefabs/leaf.json", R"({"name": "leaf", "components": [{"type": "Marker"}]})");
    folder.write("prefabs/mid.json", R"({"name": "mid", "children": [
        {"prefab": "prefabs/leaf.json"}, {"prefab": "prefabs/leaf.json"}, {"name": "plain"}]})");
    World world(1);
    ContentError error;
    PrefabLibrary::Template t = PrefabLibrary::of(world).lookup("prefabs/mid.json", error, nullptr);
    ASSERT_NE(t.root, nullptr) << error.text();
    EXPECT_EQ(t.objects, 4u);
    EXPECT_EQ(t.components, 2u);
    EXPECT_EQ(t.depth, 2);
    EXPECT_EQ(PrefabLibrary::of(world).lookup("prefabs/leaf.json", error, nullptr).depth, 1);
}

}  // namespace
}  // namespace sb
