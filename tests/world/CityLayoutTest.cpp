// What the generated city scenes hold: the street grid and its graph, buildings the minimap
// can draw, the park, the harbour, the furniture, and the player's start on a road.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "platform/content/SceneManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"
#include "support/TestWorld.h"
#include "world/RoadGraph.h"
#include "world/TrafficSpawner.h"

using namespace sb;

namespace {

struct Layout {
    std::filesystem::path previous = Assets::contentRoot();
    test::TestWorld tw;

    explicit Layout(const char* scene) {
        Assets::setContentRoots(test::contentRoots());
        if (!SceneManager::of(tw.world()).loadScene(scene))
            throw std::runtime_error(SceneManager::of(tw.world()).lastError());
        tw.frame();
    }
    ~Layout() { Assets::setContentRoot(previous); }

    int exactly(const std::string& name) {
        int n = 0;
        tw->forEachObject([&](SceneObject& o) {
            n += o.name() == name ? 1 : 0;
            return true;
        });
        return n;
    }
    std::vector<SceneObject*> named(const std::string& prefix) {
        std::vector<SceneObject*> out;
        tw->forEachObject([&](SceneObject& o) {
            if (o.name().rfind(prefix, 0) == 0) out.push_back(&o);
            return true;
        });
        return out;
    }
};

class EveryCityLayout : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryCityLayout, HoldsAStreetGridOfTwoLaneRoadsWithCrossingsAndItsGraph) {
    Layout city(GetParam());
    const RoadGraph* graph = RoadGraph::find(city.tw.world());
    ASSERT_NE(graph, nullptr);
    // At least 8 x 8 blocks: 9 x 9 junctions, or more of one side.
    EXPECT_GE(graph->nodeCount(), 80);
    EXPECT_GE(graph->linkCount(), 140);
    // Two lanes: each direction's lane lies inside its half of the road.
    EXPECT_GT(graph->laneOffset, 0.5f);
    EXPECT_LT(graph->laneOffset, graph->roadHalfWidth - 1.0f);

    // Every road of the graph is paved and tagged for the minimap, crossings at both ends.
    const auto roads = city.tw->findAllWithTag("Road");
    EXPECT_GE(static_cast<int>(roads.size()), graph->linkCount());
    for (int a = 0; a < graph->nodeCount(); ++a) {
        for (int b : graph->neighbours(a)) {
            const Vec3 mid =
                (graph->nodes[static_cast<size_t>(a)] + graph->nodes[static_cast<size_t>(b)]) *
                0.5f;
            bool paved = false;
            for (SceneObject* r : roads) {
                const Vec3 p = r->transform().position(), s = r->transform().lossyScale();
                paved |= std::fabs(mid.x - p.x) <= s.x / 2 && std::fabs(mid.z - p.z) <= s.z / 2;
            }
            EXPECT_TRUE(paved) << "road " << a << "-" << b;
        }
    }
    EXPECT_GE(city.named("crosswalk").size(), 2u * static_cast<size_t>(graph->linkCount()));
}

TEST_P(EveryCityLayout, HasBuildingsOfManyHeightsAndColoursAParkAHarbourAndStreetFurniture) {
    Layout city(GetParam());
    const auto buildings = city.tw->findAllWithTag("Building");
    EXPECT_GE(buildings.size(), 120u);
    std::set<int> heights;
    std::set<std::tuple<int, int, int>> colours;
    const RoadGraph* graph = RoadGraph::find(city.tw.world());
    for (SceneObject* b : buildings) {
        const Vec3 s = b->transform().lossyScale();
        heights.insert(static_cast<int>(s.y));
        const Vec4 c = b->component<MeshRenderer>()->color();
        colours.insert(
            {static_cast<int>(c.x * 20), static_cast<int>(c.y * 20), static_cast<int>(c.z * 20)});
        // Standing on the ground, clear of every road.
        EXPECT_NEAR(b->transform().position().y - s.y / 2, 0.15f, 0.01f) << b->name();
        for (float x : {-0.5f, 0.5f}) {
            for (float z : {-0.5f, 0.5f}) {
                const Vec3 corner = b->transform().transformPoint(Vec3(x, 0, z));
                EXPECT_GT(graph->distanceToRoad(corner), graph->roadHalfWidth + 2)
                    << b->name() << " reaches onto a road or its pavement";
            }
        }
    }
    EXPECT_GE(heights.size(), 15u);
    EXPECT_GE(colours.size(), 6u);

    EXPECT_EQ(city.exactly("park"), 1);
    EXPECT_GE(city.named("tree").size() + city.named("pine").size(), 60u);
    EXPECT_GE(city.named("street light").size(), 100u);
    EXPECT_GE(city.named("parked car").size(), 10u);
    EXPECT_EQ(city.named("Water").size(), 2u);  // the water and its trigger
    EXPECT_GE(city.named("quay").size(), 2u);

    // Four models or more in the traffic.
    const auto* spawner = city.tw->findComponent<TrafficSpawner>();
    ASSERT_NE(spawner, nullptr);
    std::set<std::string> models;
    for (const auto& p : spawner->carPrefabs)
        models.insert(p.path);
    EXPECT_GE(models.size(), 4u);
}

// The player's rig stands on the harbour access road, a road the traffic does not use, so no
// car waits behind the player at the start.
TEST_P(EveryCityLayout, ThePlayerStartsOnARoadOutOfTheTraffic) {
    if (!std::filesystem::exists(test::contentDir() + "/prefabs/gameplay/LevelRig.json"))
        GTEST_SKIP() << "no level rig in this tree";
    Layout city(GetParam());
    SceneObject* rig = city.tw->find("LevelRig");
    ASSERT_NE(rig, nullptr);
    const Vec3 p = rig->transform().position();
    SceneObject* access = city.named("access road").at(0);
    const Vec3 a = access->transform().position(), s = access->transform().lossyScale();
    EXPECT_LE(std::fabs(p.x - a.x), s.x / 2);
    EXPECT_LE(std::fabs(p.z - a.z), s.z / 2);
    EXPECT_NEAR(p.y, 0, 1e-4f);
    EXPECT_GT(RoadGraph::find(city.tw.world())->distanceToRoad(p), 10.0f);
}

INSTANTIATE_TEST_SUITE_P(Scenes, EveryCityLayout,
                         ::testing::Values("City", "The City 1", "The City 3"),
                         [](const auto& info) {
                             std::string n = info.param;
                             std::erase(n, ' ');
                             return n;
                         });

}  // namespace
