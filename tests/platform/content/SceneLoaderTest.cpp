// Scene and prefab files into the runtime: values, references, prefab copies.
#include <gtest/gtest.h>

#include "ContentFolder.h"
#include "Probes.h"
#include "platform/content/PrefabLibrary.h"
#include "platform/content/SceneBuilder.h"
#include "platform/content/SceneManager.h"
#include "platform/core/World.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

using test::Marker;
using test::Probe;

constexpr float kTol = 1e-4f;

void expectVec(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, kTol);
    EXPECT_NEAR(a.y, b.y, kTol);
    EXPECT_NEAR(a.z, b.z, kTol);
}

class Loader : public ::testing::Test {
  protected:
    Loader() : root_(test::fixture("loader")) { setLogEcho(false); }
    SceneManager& scenes() { return SceneManager::of(world_); }
    SceneObject& at(std::string_view path) {
        SceneObject* o = world_.activeScene()->findPath(path);
        EXPECT_NE(o, nullptr) << path;
        if (!o) throw std::runtime_error("missing " + std::string(path));
        return *o;
    }
    test::ContentRoot root_;
    World world_{test::TestWorld::kSeed};
};

TEST_F(Loader, SceneValuesArriveAsWritten) {
    ASSERT_TRUE(scenes().loadScene("Values")) << scenes().lastError();
    SceneObject& probe = at("/probe");
    EXPECT_EQ(probe.tag(), "Probe");
    EXPECT_EQ(probe.layer(), 5);
    expectVec(probe.transform().localPosition(), {1, 2, 3});
    expectVec(probe.transform().localEulerAngles(), {0, 90, 0});
    expectVec(probe.transform().localScale(), {2, 2, 2});
    EXPECT_FALSE(at("/probe/child").activeSelf());

    auto& p = *probe.component<Probe>();
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.count, -42);
    EXPECT_EQ(p.small, 200);
    EXPECT_FLOAT_EQ(p.speed, 2.5f);
    EXPECT_DOUBLE_EQ(p.precise, 0.125);
    EXPECT_EQ(p.label, "h\xc3\xa9llo \"quoted\"");
    EXPECT_EQ(p.v2, Vec2(1, 2));
    EXPECT_EQ(p.v3, Vec3(3, 4, 5));
    EXPECT_EQ(p.v4, Vec4(6, 7, 8, 9));
    expectVec(math::eulerAngles(p.turn), {10, 20, 30});
    EXPECT_EQ(p.gear, test::Gear::Reverse);
    EXPECT_EQ(p.numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(p.words, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(p.enabled());

    // References: forward (later in the file), to a component (the first of its type on the
    // object), relative, and a list of them.
    EXPECT_EQ(p.target.get(), &at("/later/inner"));
    ASSERT_TRUE(p.marker);
    EXPECT_EQ(p.marker->id, 7);
    ASSERT_EQ(p.objects.size(), 3u);
    EXPECT_EQ(p.objects[0].get(), &at("/marker"));
    EXPECT_EQ(p.objects[1].get(), &at("/probe/child"));
    EXPECT_EQ(p.objects[2].get(), &at("/later"));
    EXPECT_EQ(at("/probe/child").component<Probe>()->target.get(), &probe);
    EXPECT_EQ(at("/later/inner").component<Probe>()->target.get(), &at("/probe/child"));

    ASSERT_TRUE(p.spawn);
    EXPECT_EQ(p.spawn.path, "prefabs/turret.json");
    ASSERT_TRUE(p.onClick.invoke());
    EXPECT_EQ(p.said, "clicked");
}

TEST_F(Loader, ReflectionReadsBackWhatTheFileWrote) {
    // The same table serves automation: every field read back gives the file's value.
    ASSERT_TRUE(scenes().loadScene("Values"));
    Probe& p = *at("/probe").component<Probe>();
    const TypeInfo& type = *TypeRegistry::get().find("Probe");
    auto get = [&](const char* name) { return type.field(name)->get(&p); };
    EXPECT_EQ(get("count").toString(), "-42");
    EXPECT_EQ(get("label").toString(), "\"h\xc3\xa9llo \"quoted\"\"");
    EXPECT_EQ(get("v3").toString(), "[3, 4, 5]");
    EXPECT_EQ(get("turn").toString(), "[10, 20, 30]");
    EXPECT_EQ(get("target").toString(), "\"inner\"");
    EXPECT_EQ(get("objects").toString(), "[\"marker\", \"child\", \"later\"]");
    EXPECT_EQ(get("spawn").toString(), "\"prefabs/turret.json\"");
    EXPECT_EQ(get("enabled").toString(), "false");
}

TEST_F(Loader, LoadingRunsNoGameCodeUntilTheSceneStarts) {
    // The builder stops short of starting: the template and the hidden scene see no callbacks.
    Probe::created = 0;
    ContentError error;
    ASSERT_NE(PrefabLibrary::of(world_).templateFor("prefabs/turret.json", error), nullptr);
    EXPECT_EQ(Probe::created, 0);
    EXPECT_EQ(world_.find("turret"), nullptr) << "templates are invisible to lookups";
    ASSERT_TRUE(scenes().loadScene("Values"));
    // probe (disabled: still created), child (inactive: not yet), inner.
    EXPECT_EQ(Probe::created, 2);
}

TEST_F(Loader, PrefabCopiesAreIndependentAndPointInsideThemselves) {
    ASSERT_TRUE(scenes().loadScene("Other"));
    Asset<Prefab> turret;
    std::string err;
    turret.ptr = Assets::load<Prefab>("prefabs/turret.json", err);
    ASSERT_TRUE(turret) << err;

    SceneObject* a = instantiate(world_, turret, {1, 0, 0}, math::identity());
    SceneObject* b = instantiate(world_, turret, {-1, 0, 0}, math::euler(0, 90, 0));
    ASSERT_TRUE(a && b);
    ASSERT_NE(a, b);
    EXPECT_EQ(a->scene(), world_.activeScene());
    expectVec(b->transform().position(), {-1, 0, 0});
    expectVec(b->transform().eulerAngles(), {0, 90, 0});
    for (SceneObject* copy : {a, b}) {
        Probe& p = *copy->component<Probe>();
        SceneObject& barrel = copy->transform().find("barrel")->object();
        EXPECT_EQ(p.target.get(), &barrel.transform().find("nozzle")->object());
        EXPECT_EQ(p.marker.get(), barrel.component<Marker>());
        ASSERT_EQ(p.objects.size(), 2u);
        EXPECT_EQ(p.objects[0].get(), &barrel);
        EXPECT_EQ(p.objects[1].get(), copy);
        EXPECT_EQ(copy->tag(), "Turret");
        EXPECT_TRUE(copy->activeInTree());
    }
    // Each copy's button pokes its own probe; a change to one copy leaves the other alone.
    a->component<Probe>()->onClick.invoke();
    a->component<Probe>()->count = 100;
    EXPECT_EQ(a->component<Probe>()->pokes, 1);
    EXPECT_EQ(b->component<Probe>()->pokes, 0);
    EXPECT_EQ(b->component<Probe>()->count, 1);
    world_.destroy(*a);
    world_.frame(1.0f / 60);
    EXPECT_TRUE(b->component<Probe>()->target) << "destroying one copy leaves the other whole";
}

TEST_F(Loader, PrefabInstancesInASceneTakeTheirOverrides) {
    ASSERT_TRUE(scenes().loadScene("Turrets")) << scenes().lastError();
    SceneObject& left = at("/left");
    SceneObject& right = at("/right");
    expectVec(left.transform().position(), {-5, 0, 0});
    EXPECT_FALSE(at("/left/barrel").activeSelf());
    EXPECT_TRUE(at("/right/barrel").activeSelf());
    EXPECT_EQ(at("/left/barrel").component<Marker>()->id, 11);
    EXPECT_EQ(at("/right/barrel").component<Marker>()->id, 3);
    EXPECT_EQ(left.component<Probe>()->count, 1);
    EXPECT_EQ(right.component<Probe>()->count, 2);
    EXPECT_EQ(right.component<Probe>()->label, "right");
    // Internal references stay inside each instance.
    EXPECT_EQ(left.component<Probe>()->target.get(), &at("/left/barrel/nozzle"));
    EXPECT_EQ(right.component<Probe>()->target.get(), &at("/right/barrel/nozzle"));
    // Added components and children, and references from outside into an instance.
    ASSERT_EQ(right.components<Marker>().size(), 1u);
    EXPECT_EQ(right.component<Marker>()->id, 99);
    EXPECT_EQ(at("/right/flag").component<Probe>()->target.get(), &at("/right/barrel"));
    Probe& watcher = *at("/watcher").component<Probe>();
    EXPECT_EQ(watcher.target.get(), &at("/right/barrel/nozzle"));
    EXPECT_EQ(watcher.marker.get(), at("/left/barrel").component<Marker>());
    // A prefab made from a prefab: its own overrides, the base's references.
    SceneObject& heavy = at("/heavy");
    EXPECT_EQ(heavy.component<Probe>()->count, 5);
    EXPECT_EQ(at("/heavy/barrel").component<Marker>()->id, 9);
    EXPECT_EQ(heavy.component<Probe>()->target.get(), &at("/heavy/barrel/nozzle"));
}

TEST_F(Loader, ScenesBuildInFileOrderDepthFirst) {
    ASSERT_TRUE(scenes().loadScene("Values"));
    std::vector<std::string> names;
    world_.forEachObject([&](SceneObject& o) {
        names.push_back(o.name());
        return true;
    });
    EXPECT_EQ(names, (std::vector<std::string>{"probe", "child", "marker", "later", "inner"}));
}

// Where names repeat, a path from the top of the file names the first object in file order
// that has it, looking past an earlier namesake without such a child; inside an instance the
// prefab's own children come before the ones the file adds.
TEST(LoaderPaths, APathNamesTheFirstObjectInFileOrderThatHasIt) {
    setLogEcho(false);
    test::ContentFolder folder;
    folder.write("prefabs/t.json", R"({"name": "t", "children": [{"name": "barrel"}]})");
    folder.write("scenes/Paths.json", R"({"objects": [
        {"name": "dup", "children": [{"name": "other"}]},
        {"name": "dup", "children": [{"name": "b", "children": [{"name": "deep"}]}]},
        {"name": "dup", "children": [{"name": "b", "children": [{"name": "deep"}]}]},
        {"prefab": "prefabs/t.json", "name": "inst",
         "children": [{"name": "barrel", "children": [{"name": "added"}]}]},
        {"name": "watcher", "components": [{"type": "Probe", "objects": [
            "/dup", "/dup/b", "/dup/b/deep", "/inst/barrel", "/inst/barrel/added"]}]}
    ]})");
    World world;
    SceneManager& scenes = SceneManager::of(world);
    ASSERT_TRUE(scenes.loadSceneFile("scenes/Paths.json", "Paths", -1)) << scenes.lastError();
    const auto& roots = world.activeScene()->roots();
    ASSERT_EQ(roots.size(), 5u);
    auto child = [](SceneObject* o, int i) { return &o->transform().child(i)->object(); };
    const auto& got = roots[4]->component<Probe>()->objects;
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].get(), roots[0]);
    EXPECT_EQ(got[1].get(), child(roots[1], 0));
    EXPECT_EQ(got[2].get(), child(child(roots[1], 0), 0));
    EXPECT_EQ(got[3].get(), child(roots[3], 0)) << "the prefab's barrel, not the added one";
    EXPECT_EQ(got[4].get(), child(child(roots[3], 1), 0));
}

// Templates found during a load that fails are thrown away with it; the next load that uses
// the same prefab builds it again and gets whole copies.
TEST(LoaderPaths, AFailedLoadLeavesNoTemplateForTheNextLoad) {
    setLogEcho(false);
    test::ContentFolder folder;
    folder.write("prefabs/t.json", R"({"name": "t", "children": [{"name": "barrel"}]})");
    folder.write("scenes/Bad.json", R"({"objects": [{"prefab": "prefabs/t.json"},
        {"prefab": "prefabs/t.json"}, {"name": "x", "components": [{"type": "Nope"}]}]})");
    folder.write("scenes/Good.json", R"({"objects": [{"prefab": "prefabs/t.json", "name": "a"},
        {"prefab": "prefabs/t.json", "name": "b"}]})");
    World world;
    SceneManager& scenes = SceneManager::of(world);
    EXPECT_FALSE(scenes.loadSceneFile("scenes/Bad.json", "Bad", -1));
    EXPECT_EQ(PrefabLibrary::of(world).checkpoint(), 0u);
    ASSERT_TRUE(scenes.loadSceneFile("scenes/Good.json", "Good", -1)) << scenes.lastError();
    EXPECT_EQ(PrefabLibrary::of(world).checkpoint(), 1u);
    for (const char* path : {"/a/barrel", "/b/barrel"}) {
        SceneObject* barrel = world.activeScene()->findPath(path);
        ASSERT_NE(barrel, nullptr) << path;
        EXPECT_EQ(barrel->scene(), world.activeScene());
    }
    // The file is looked at again by each load: one removed since is missed at once.
    std::filesystem::remove(folder.root() / "prefabs/t.json");
    EXPECT_FALSE(scenes.loadSceneFile("scenes/Good.json", "Good", -1));
    EXPECT_NE(scenes.lastError().find("no such prefab file"), std::string::npos)
        << scenes.lastError();
}

// Two loads under way at once (asynchronous loads step by turns): when one fails, the templates
// it built go with it, also the one the other load has already placed copies of. The other
// load builds it again for the copies still to come.
TEST(LoaderPaths, ALoadOutlivesTheTemplatesAFailedLoadBesideItDrops) {
    setLogEcho(false);
    test::ContentFolder folder;
    folder.write("prefabs/t.json", R"({"name": "t", "children": [{"name": "barrel"}],
        "components": [{"type": "Probe", "target": "./barrel", "spawn": "prefabs/s.json"}]})");
    folder.write("prefabs/s.json", R"({"name": "s"})");
    folder.write("scenes/Bad.json", R"({"objects": [{"prefab": "prefabs/t.json"},
        {"name": "x", "components": [{"type": "Nope"}]}]})");
    folder.write("scenes/Good.json", R"({"objects": [{"prefab": "prefabs/t.json", "name": "a"},
        {"prefab": "prefabs/t.json", "name": "b"},
        {"name": "c", "components": [{"type": "Probe", "spawn": "prefabs/s.json"}]}]})");
    World world;
    SceneBuilder bad(world, "scenes/Bad.json", "Bad", -1);
    SceneBuilder good(world, "scenes/Good.json", "Good", -1);
    EXPECT_FALSE(bad.step(2));   // read, then the first instance: the templates are built
    EXPECT_FALSE(good.step(2));  // read, then its first instance from the same template
    EXPECT_FALSE(bad.run());
    EXPECT_EQ(PrefabLibrary::of(world).checkpoint(), 0u) << "the failed load took them away";
    ASSERT_TRUE(good.run()) << good.error().text();
    EXPECT_EQ(PrefabLibrary::of(world).checkpoint(), 2u) << "built again, t and s";
    Scene* scene = good.takeScene();
    ASSERT_NE(scene, nullptr);
    for (const char* path : {"/a", "/b"}) {
        SceneObject* o = scene->findPath(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_EQ(o->transform().childCount(), 1) << path;
        EXPECT_EQ(o->component<Probe>()->target.get(), &o->transform().child(0)->object());
    }
    world.showScene(*scene);
    world.startScene(*scene);
    SceneObject* spawned = instantiate(world, scene->findPath("/c")->component<Probe>()->spawn,
                                       Vec3(0), math::identity());
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->name(), "s");
}

}  // namespace
}  // namespace sb
