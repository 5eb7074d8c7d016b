// Every kind of bad content file is refused with one message naming the file, the JSON path and
// what was expected, and the scene that was loaded before stays as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ContentFolder.h"
#include "Probes.h"
#include "platform/content/PrefabLibrary.h"
#include "platform/content/SceneBuilder.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "support/CaseName.h"

namespace sb {
namespace {

using ::testing::HasSubstr;

// One row is one bad scene with a single fault in it. The test writes scene and more into an empty
// content folder and then holds the loader's error against the last three fields: file and
// jsonPath must match exactly, message need only occur in the text.
struct BadFile {
    const char* what;
    std::string scene;                                      // scenes/Bad.json
    std::vector<std::pair<std::string, std::string>> more;  // other files it needs
    std::string file;                                       // the file the message names
    // A JSON Pointer, empty when the fault concerns the file as a whole. A slash inside a key is
    // written ~1, so the override key "./nope" gives /objects/0/overrides/.~1nope.
    std::string jsonPath;
    std::string message;  // part of the message
};

// Wraps the component in a scene with one object, so that its path is /objects/0/components/0 and
// "/a" names the object that holds it. Rows that bind or refer to "/a" rely on both.
std::string one(const std::string& component) {
    return R"({"objects": [{"name": "a", "components": [)" + component + "]}]}";
}

// A sound prefab with one child and no components. Overrides can reach "./barrel" but find no
// "./nope" and no Probe there, and the Needy rows use it as a valid mustSpawn so that the
// reference named must is the only thing wrong.
const std::string kTurret = R"({"name": "t", "children": [{"name": "barrel"}]})";

// A new row should hold one fault only, since the test expects one message and one path. For a
// file that is meant to be missing, leave more empty: the folder starts out without it.
std::vector<BadFile> badFiles() {
    return {
        {"malformed JSON",
         "{\n  \"objects\": [\n    {\"name\": \"a\",,}\n  ]\n}",
         {},
         "scenes/Bad.json",
         "",
         "parse error at line 3, column"},
        {"not a scene", "[1, 2]", {}, "scenes/Bad.json", "", "expected a scene"},
        {"unknown top-level key",
         R"({"objects": [], "lights": 1})",
         {},
         "scenes/Bad.json",
         "/lights",
         "unknown key"},
        {"unknown component type",
         one(R"({"type": "Nope"})"),
         {},
         "scenes/Bad.json",
         "/objects/0/components/0/type",
         "unknown component type \"Nope\""},
        {"a type that is no component",
         one(R"({"type": "Settings"})"),
         {},
         "scenes/Bad.json",
         "/objects/0/components/0/type",
         "not a component"},
        {"component without type",
         one(R"({"count": 1})"),
         {},
         "scenes/Bad.json",
         "/objects/0/components/0",
         "needs a \"type\""},
        {"unknown field",
         one(R"({"type": "Probe", "nope": 1})"),
         {},
         "scenes/Bad.json",
         "/objects/0/components/0/nope",
         "type Probe has no field \"nope\""},
        {"class-wide field",
         one(R"({"type": "Probe", "classWide": 1})"),
         {},
         "scenes/Bad.json",
         "/objects/0/components/0/classWide",
         "class-wide"},
        {"unknown operation",
         one(R"({"type": "Probe", "onClick": {"target": "/a", "component": "Probe", "op": "explode"}})"),
         {},
         "scenes/Bad.json",
         "/objects/0/components/0/onClick",
         "has no operation \"explode\""},
        {"binding to a component the target lacks",
         one(R"({"type": "Probe", "onClick": {"target": "/a", "component": "Marker", "op": "x"}})"),
         {},
         "scenes/Bad.json",
         "/objects/0/components/0/onClick",
         "has no operation"},
        {"wrong type of value",
         one(R"({"type": "Probe", "speed": "fast"})"),
         {},
         "scenes/Bad.json",
         "/objects/0/components/0/speed",
         "expected a number, got a string"},
        {"wrong type in an array",
         one(R"({"type": "Probe", "numbers": [1, 2, "x"]})"),
         {},
         "scenes/Bad.json",
         "/objects/0/components/0/numbers/2",
         "expected a whole number"},
        {"number out of range",
         one(R"({"type": "Probe", "small": 300})"),
         {},
         "scenes/Bad.json",
         "/objects/0/components/0/small",
         "out of range"},
        {"whole number too large for any integer",
         one(R"({"type": "Probe", "count": 1e30})"),
         {},
         "scenes/Bad.json",
         "/objects/0/components/0/count",
         "expected a whole number"},
        {"vector of the wrong size",
         one(R"({"type": "Probe", "v3": [1, 2]})"),
         {},
         "scenes/Bad.json",
         "/objects/0/components/0/v3",
         "array of 3 numbers"},
        {"unresolved path",
         one(R"({"type": "Probe", "target": "/nowhere"})"),
         {},
         "scenes/Bad.json",
         "/objects/0/components/0/target",
         "no object \"/nowhere\""},
        {"unresolved relative path",
         one(R"({"type": "Probe", "target": "./missing"})"),
         {},
         "scenes/Bad.json",
         "/objects/0/components/0/target",
         "no object \"./missing\""},
        {"path above the file",
         one(R"({"type": "Probe", "target": "../x"})"),
         {},
         "scenes/Bad.json",
         "/objects/0/components/0/target",
         "climbs above"},
        {"path without a start",
         one(R"({"type": "Probe", "target": "a"})"),
         {},
         "scenes/Bad.json",
         "/objects/0/components/0/target",
         "starts with"},
        {"component reference to an object without it",
         one(R"({"type": "Probe", "marker": "/a"})"),
         {},
         "scenes/Bad.json",
         "/objects/0/components/0/marker",
         "has no component of the field's type"},
        {"required reference left out",
         one(R"({"type": "Needy", "mustSpawn": "prefabs/t.json"})"),
         {{"prefabs/t.json", kTurret}},
         "scenes/Bad.json",
         "/objects/0/components/0",
         "required reference \"must\" of Needy is not set"},
        {"required reference set to nothing",
         one(R"({"type": "Needy", "must": null, "mustSpawn": "prefabs/t.json"})"),
         {{"prefabs/t.json", kTurret}},
         "scenes/Bad.json",
         "/objects/0/components/0/must",
         "cannot be empty"},
        {"missing asset",
         one(R"({"type": "Probe", "spawn": "prefabs/none.json"})"),
         {},
         "scenes/Bad.json",
         "/objects/0/components/0/spawn",
         "prefabs/none.json: no such"},
        {"asset path leaving the content folder",
         one(R"({"type": "Probe", "spawn": "../outside.json"})"),
         {},
         "scenes/Bad.json",
         "/objects/0/components/0/spawn",
         "inside the content folder"},
        {"unknown object key",
         R"({"objects": [{"name": "a", "colour": 1}]})",
         {},
         "scenes/Bad.json",
         "/objects/0/colour",
         "unknown key"},
        {"object without name",
         R"({"objects": [{"components": []}]})",
         {},
         "scenes/Bad.json",
         "/objects/0",
         "needs a \"name\""},
        {"name with a slash",
         R"({"objects": [{"name": "a/b"}]})",
         {},
         "scenes/Bad.json",
         "/objects/0/name",
         "no \"/\""},
        {"layer out of range",
         R"({"objects": [{"name": "a", "layer": 40}]})",
         {},
         "scenes/Bad.json",
         "/objects/0/layer",
         "0 to 31"},
        {"child that is not an object",
         R"({"objects": [{"name": "a", "children": [3]}]})",
         {},
         "scenes/Bad.json",
         "/objects/0/children/0",
         "expected an object"},
        {"missing prefab file",
         R"({"objects": [{"prefab": "prefabs/none.json"}]})",
         {},
         "scenes/Bad.json",
         "/objects/0/prefab",
         "prefabs/none.json: no such prefab file"},
        {"fault inside a prefab",
         R"({"objects": [{"prefab": "prefabs/bad.json"}]})",
         {{"prefabs/bad.json",
           R"({"name": "p", "components": [{"type": "Probe", "speed": "x"}]})"}},
         "scenes/Bad.json",
         "/objects/0/prefab",
         "prefabs/bad.json: /components/0/speed: expected a number"},
        {"prefab that contains itself",
         R"({"objects": [{"prefab": "prefabs/loop.json"}]})",
         {{"prefabs/loop.json", R"({"name": "p", "children": [{"prefab": "prefabs/loop.json"}]})"}},
         "scenes/Bad.json",
         "/objects/0/prefab",
         "contains an instance of itself"},
        {"override of an object the prefab lacks",
         R"({"objects": [{"prefab": "prefabs/t.json", "overrides": {"./nope": {"active": false}}}]})",
         {{"prefabs/t.json", kTurret}},
         "scenes/Bad.json",
         "/objects/0/overrides/.~1nope",
         "no object \"./nope\""},
        {"override of a component the object lacks",
         R"({"objects": [{"prefab": "prefabs/t.json", "overrides": {"./barrel": {"Probe": {"count": 1}}}}]})",
         {{"prefabs/t.json", kTurret}},
         "scenes/Bad.json",
         "/objects/0/overrides/.~1barrel/Probe",
         "has no Probe"},
        {"fault deep in the tree",
         R"({"objects": [{"name": "a"}, {"name": "b", "children": [{"name": "c"},
             {"name": "d", "components": [{"type": "Probe"}, {"type": "Probe", "speed": "x"}]}]}]})",
         {},
         "scenes/Bad.json",
         "/objects/1/children/1/components/1/speed",
         "expected a number"},
        {"unknown key in a child added to an instance",
         R"({"objects": [{"name": "a"}, {"prefab": "prefabs/t.json",
             "children": [{"name": "x"}, {"name": "y", "colour": 1}]}]})",
         {{"prefabs/t.json", kTurret}},
         "scenes/Bad.json",
         "/objects/1/children/1/colour",
         "unknown key"},
        {"override of a field with a bad value",
         R"({"objects": [{"prefab": "prefabs/p.json", "overrides": {".": {"Probe": {"speed": "x"}}}}]})",
         {{"prefabs/p.json", R"({"name": "p", "components": [{"type": "Probe"}]})"}},
         "scenes/Bad.json",
         "/objects/0/overrides/./Probe/speed",
         "expected a number"},
        {"unresolved path below a repeated name",
         R"({"objects": [{"name": "d", "children": [{"name": "x"}]}, {"name": "d"},
             {"name": "a", "components": [{"type": "Probe", "target": "/d/y"}]}]})",
         {},
         "scenes/Bad.json",
         "/objects/2/components/0/target",
         "no object \"/d/y\""},
        {"override with a bad value",
         R"({"objects": [{"prefab": "prefabs/t.json", "overrides": {"./barrel": {"scale": 2}}}]})",
         {{"prefabs/t.json", kTurret}},
         "scenes/Bad.json",
         "/objects/0/overrides/.~1barrel/scale",
         "array of 3 numbers"},
    };
}

// Holds no state of its own. Each row runs as a separate test, so an ASSERT that stops one row
// leaves the others to run.
class LoaderErrors : public ::testing::TestWithParam<BadFile> {};

// Puts each bad scene through three ways in: the builder alone, a direct load and an asynchronous
// load. The builder shows the parts of the error, the other two show that the scene already
// running is untouched.
TEST_P(LoaderErrors, RefusedWithFileAndPathAndThePreviousSceneStays) {
    const BadFile& c = GetParam();
    setLogEcho(false);
    // Declared before the World and so destroyed after it: the files stay in place for as long as
    // the World lives.
    test::ContentFolder folder;
    // The order matters: Bad is at index 1, the build index handed to the builder below.
    folder.write("build.json",
                 R"({"scenes": [{"name": "Good", "file": "scenes/Good.json"},
                                {"name": "Bad", "file": "scenes/Bad.json"}]})");
    // Uses a Marker and no Probe, so loading the good scene adds nothing to the Probe::created
    // count compared at the end.
    folder.write("scenes/Good.json",
                 R"({"objects": [{"name": "good", "components": [{"type": "Marker", "id": 1}]}]})");
    folder.write("scenes/Bad.json", c.scene);
    for (auto& [path, text] : c.more)
        folder.write(path, text);

    World world;
    {
        // Used directly because its error comes in separate parts, whereas the SceneManager gives
        // back one joined text.
        SceneBuilder builder(world, "scenes/Bad.json", "Bad", 1);
        // An ASSERT, as the error fields say nothing useful if the build went through.
        ASSERT_FALSE(builder.run()) << c.what;
        EXPECT_EQ(builder.error().file, c.file) << c.what;
        EXPECT_EQ(builder.error().jsonPath, c.jsonPath) << c.what;
        EXPECT_THAT(builder.error().message, HasSubstr(c.message)) << c.what;
    }

    SceneManager& scenes = SceneManager::of(world);
    // Loaded into the same World in which the builder has just failed, so this also shows that a
    // refused build leaves the World fit for use.
    ASSERT_TRUE(scenes.loadScene("Good"));
    SceneObject* good = world.find("good");
    ASSERT_NE(good, nullptr);
    // These three figures are taken after Good is in and before Bad is tried again, so any
    // difference at the end comes from the failed loads.
    const size_t objects = world.objectCount();
    const size_t templates = PrefabLibrary::of(world).checkpoint();
    // The counter is static and runs on across all tests in the process, so it is compared with
    // its value here and not with zero.
    const int created = test::Probe::created;

    // Starts only now, which keeps lines logged by the earlier steps out of the count.
    LogCapture logs;
    // The text in lastError() is file, path and message joined by ": ", for example
    // "scenes/Bad.json: /lights: unknown key". With an empty jsonPath that part is dropped
    // together with its separator.
    EXPECT_FALSE(scenes.loadScene("Bad")) << c.what;
    // One message: the file, then the path, then what was wrong.
    EXPECT_THAT(scenes.lastError(),
                HasSubstr(c.file + ": " + (c.jsonPath.empty() ? "" : c.jsonPath + ": ")));
    EXPECT_THAT(scenes.lastError(), HasSubstr(c.message));
    // Counted before the asynchronous load begins, so the one line belongs to the direct load. It
    // has to be an ASSERT because the next line reads the first entry.
    ASSERT_EQ(logs.lines().size(), 1u) << c.what << ": one line in the log, no more";
    EXPECT_THAT(logs.lines()[0], HasSubstr(scenes.lastError()));
    // The same file once more, through the load that advances with the World's frames. Its error
    // is read from the operation itself.
    auto op = scenes.loadSceneAsync("Bad");
    // Five frames at most: a load that never ends fails the check below instead of hanging the
    // test.
    for (int i = 0; i < 5 && !op->isDone(); ++i)
        world.frame(1.0f / 60);
    EXPECT_TRUE(op->isDone() && op->failed()) << c.what;
    EXPECT_THAT(op->error(), HasSubstr(c.message));

    EXPECT_EQ(scenes.activeSceneName(), "Good");
    EXPECT_EQ(world.scenes().size(), 2u) << "Good and the kept objects";
    // Compares the pointer, not just the name, so a good scene that had been dropped and loaded
    // again would not pass unless it landed at the same address.
    EXPECT_EQ(world.find("good"), good);
    EXPECT_EQ(world.objectCount(), objects) << "nothing of the bad scene is left";
    // Matters for rows such as the bad overrides, where the prefab is sound and its template is
    // built before the fault is met.
    EXPECT_EQ(PrefabLibrary::of(world).checkpoint(), templates) << "nor its templates";
    // Many rows do name a Probe, but building one must not reach its onCreate.
    EXPECT_EQ(test::Probe::created, created) << "none of its code ran";
}

// ValuesIn copies the rows, so passing a temporary vector is fine. GoogleTest requires the names
// within a suite to differ, so no two rows may end up with the same one.
INSTANTIATE_TEST_SUITE_P(EachKind, LoaderErrors, ::testing::ValuesIn(badFiles()),
                         test::WhatAsName());

// Builds well-formed JSON whose only fault is its depth. Each of the 5000 objects opens a brace
// and a bracket, which with the outer pair makes 10002 levels.
TEST(LoaderLimits, DeeplyNestedObjectsAreRefusedNotRecursedInto) {
    setLogEcho(false);
    test::ContentFolder folder;
    std::string scene = R"({"objects": [)";
    const int depth = 5000;
    for (int i = 0; i < depth; ++i)
        scene += R"({"name": "n", "children": [)";
    for (int i = 0; i < depth; ++i)
        scene += "]}";
    // Closes the outer "objects" array and the scene itself. Without it the file would fail as
    // malformed and the depth would never be tested.
    scene += "]}";
    folder.write("scenes/Deep.json", scene);
    World world;
    SceneBuilder builder(world, "scenes/Deep.json", "Deep", -1);
    // A loader that recursed without a bound could exhaust the stack here and take the whole test
    // program down, not just fail this check.
    EXPECT_FALSE(builder.run());
    EXPECT_THAT(builder.error().message, HasSubstr("nested more than"));
    EXPECT_EQ(world.objectCount(), 0u);
}

// The good path to the child is "/a/b". If empty steps were skipped, "//a", "/a/" and "/a//b"
// would all find something, so each must be refused as written.
TEST(LoaderLimits, PathsWithEmptyStepsNameNothing) {
    setLogEcho(false);
    test::ContentFolder folder;
    // The last path has no empty step: "b" exists, but only below "a", and a path from the top
    // must not find it there.
    for (const char* path : {"/", "//a", "/a/", "/a//b", "/b"}) {
        folder.write("scenes/Paths.json",
                     std::string(R"({"objects": [{"name": "a", "children": [{"name": "b"}]},
                                   {"name": "w", "components": [{"type": "Probe", "target": ")") +
                         path + R"("}]}]})");
        // A new World each round, as the same scene file is rewritten for each path.
        World world;
        SceneBuilder builder(world, "scenes/Paths.json", "Paths", -1);
        EXPECT_FALSE(builder.run()) << path;
        // The index is 1 because the object holding the reference comes second in the file.
        EXPECT_EQ(builder.error().jsonPath, "/objects/1/components/0/target") << path;
        EXPECT_THAT(builder.error().message,
                    HasSubstr("no object \"" + std::string(path) + "\" in scenes/Paths.json"))
            << path;
    }
}

// Follows a request through each point where it can fail before any scene content is read: no such
// name or index, an entry without a file, and a file that is not there.
TEST(LoaderLimits, MissingSceneFileAndUnlistedScenes) {
    setLogEcho(false);
    test::ContentFolder folder;
    folder.write("build.json", R"({"scenes": [{"name": "Gone", "file": "scenes/Gone.json"},
                                              {"name": "Later"}]})");
    World world;
    SceneManager& scenes = SceneManager::of(world);
    EXPECT_FALSE(scenes.loadScene("Gone"));
    EXPECT_THAT(scenes.lastError(), HasSubstr("scenes/Gone.json: cannot open"));
    EXPECT_FALSE(scenes.loadScene("Later"));
    EXPECT_THAT(scenes.lastError(), HasSubstr("no file in the build list"));
    EXPECT_FALSE(scenes.loadScene("Elsewhere"));
    EXPECT_THAT(scenes.lastError(), HasSubstr("not in the build list"));
    // The list has two entries, so only indices 0 and 1 exist.
    EXPECT_FALSE(scenes.loadScene(7));
    EXPECT_THAT(scenes.lastError(), HasSubstr("no scene at build index 7"));
    EXPECT_FALSE(scenes.loadScene(-1));
    // The operation comes back already failed, with no frame run in between.
    EXPECT_TRUE(scenes.loadSceneAsync(9)->failed());
    // After all these refusals no scene from the build list has become the active one.
    EXPECT_EQ(scenes.activeBuildIndex(), -1);
}

}  // namespace
}  // namespace sb
