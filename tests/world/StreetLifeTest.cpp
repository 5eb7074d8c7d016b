// The spawner that keeps the streets busy, and the passers-by on the pavements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/content/Prefab.h"
#include "platform/core/Assets.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "support/TestWorld.h"
#include "world/PedestrianWalker.h"
#include "world/RoadGraph.h"
#include "world/TrafficDriver.h"
#include "world/TrafficSpawner.h"

using namespace sb;

namespace {

// A grid of 5 x 5 junctions 50 m apart, a spawner with two models, and a camera on a mast at
// the south-west corner looking north-east over the grid.
struct Town {
    std::filesystem::path previous = Assets::contentRoot();
    test::TestWorld tw;
    RoadGraph* graph = nullptr;
    TrafficSpawner* spawner = nullptr;
    Camera* camera = nullptr;

    explicit Town(int cars) {
        Assets::setContentRoots(test::contentRoots());
        graph = &tw.add<RoadGraph>("roads");
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c) {
                graph->nodes.push_back(Vec3(c * 50.0f, 0, r * 50.0f));
                if (c > 0) graph->links.insert(graph->links.end(), {r * 5 + c - 1, r * 5 + c});
                if (r > 0) graph->links.insert(graph->links.end(), {(r - 1) * 5 + c, r * 5 + c});
            }
        }
        graph->rebuild();
        SceneObject& cam = tw.object("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().setPositionAndRotation(Vec3(-10, 20, -10), math::euler(20, 45, 0));
        camera = &cam.add<Camera>();
        SceneObject& traffic = tw.object("traffic");
        traffic.setActive(false);  // filled in before it starts
        spawner = &traffic.add<TrafficSpawner>();
        std::string error;
        for (const char* m : {"prefabs/traffic/sedan.json", "prefabs/traffic/van.json"}) {
            Asset<Prefab> a;
            a.path = m;
            a.ptr = Assets::load<Prefab>(m, error);
            if (!a.ptr) throw std::runtime_error(error);
            spawner->carPrefabs.push_back(a);
        }
        spawner->paintColors = {{0.1f, 0.9f, 0.1f, 1}};
        spawner->targetCount = cars;
        traffic.setActive(true);
    }
    ~Town() { Assets::setContentRoot(previous); }
};

TEST(TrafficSpawner, FillsTheStreetsAtTheStartSpacedApartAndPaintsTheBodies) {
    Town town(30);
    town.tw.frame();
    ASSERT_EQ(town.spawner->drivingCount(), 30);
    EXPECT_EQ(town.spawner->spawned, 30);
    const auto& cars = town.spawner->cars();
    for (size_t i = 0; i < cars.size(); ++i) {
        const Vec3 p = cars[i]->transform().position();
        EXPECT_TRUE(town.graph->onRoad(p));
        for (size_t j = i + 1; j < cars.size(); ++j)
            EXPECT_GE(glm::length(cars[j]->transform().position() - p),
                      town.spawner->clearance - 2.0f);  // both moved a frame's worth
    }
    // Alternating models, bodies in the paint colour.
    EXPECT_EQ(cars[0]->object().name(), "sedan");
    EXPECT_EQ(cars[1]->object().name(), "van");
    auto* paint =
        cars[0]->object().transform().find("body")->find("chassis")->find("hull")->find("paint");
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->object().component<MeshRenderer>()->color(), Vec4(0.1f, 0.9f, 0.1f, 1));
}

// Destroyed cars stay switched off where they were; the spawner tops the traffic back up, and
// only where the camera does not look.
TEST(TrafficSpawner, ReplacesDestroyedCarsOutOfTheCamerasSight) {
    Town town(20);
    town.tw.frame();
    std::vector<Ref<SceneObject>> destroyed;
    for (int i = 0; i < 6; ++i) {
        SceneObject& hull = *town.spawner->cars()[static_cast<size_t>(i)]->hull;
        destroyed.emplace_back(&town.spawner->cars()[static_cast<size_t>(i)]->object());
        hull.setActive(false);
    }
    const int before = town.spawner->spawned;
    std::set<TrafficDriver*> seen;
    for (const auto& r : town.spawner->cars())
        seen.insert(r.get());
    for (int f = 0; f < 120; ++f) {
        town.tw.frame();
        for (const auto& r : town.spawner->cars()) {
            if (seen.insert(r.get()).second) {
                EXPECT_FALSE(town.spawner->visibleFromCamera(r->transform().position()));
                // Checked against the camera's own projection too.
                const Vec3 s =
                    town.camera->worldToScreenPoint(r->transform().position(), Vec2(1280, 720));
                const bool inPicture =
                    s.z > 0 && s.x >= 0 && s.x <= 1280 && s.y >= 0 && s.y <= 720 &&
                    glm::length(r->transform().position() - town.camera->transform().position()) <
                        town.spawner->farEnough;
                EXPECT_FALSE(inPicture);
            }
        }
    }
    EXPECT_EQ(town.spawner->drivingCount(), 20);
    EXPECT_EQ(town.spawner->spawned, before + 6);
    for (const auto& r : destroyed) {
        ASSERT_TRUE(r.get());
        EXPECT_FALSE(r->activeSelf());
    }
}

// The mixer has few voices: only the nearest cars within earshot run their engine loop.
TEST(TrafficSpawner, OnlyTheNearestCarsInEarshotHum) {
    Town town(30);
    town.spawner->audibleEngines = 3;
    town.spawner->engineRange = 1000;
    town.tw.seconds(0.5);
    std::vector<std::pair<float, TrafficDriver*>> byDistance;
    for (const auto& r : town.spawner->cars())
        byDistance.emplace_back(
            glm::length(r->transform().position() - town.camera->transform().position()), r.get());
    std::sort(byDistance.begin(), byDistance.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    int humming = 0;
    for (size_t i = 0; i < byDistance.size(); ++i) {
        auto* source = byDistance[i].second->component<AudioSource>();
        humming += source->isPlaying() ? 1 : 0;
        // Cars move between checks; the nearest two are clear of the rest.
        if (i < 2) {
            EXPECT_TRUE(source->isPlaying()) << i;
        }
        if (i > 4) {
            EXPECT_FALSE(source->isPlaying()) << i;
        }
    }
    EXPECT_EQ(humming, 3);

    town.spawner->engineRange = 1;  // nobody in earshot
    town.tw.seconds(0.5);
    for (const auto& r : town.spawner->cars())
        EXPECT_FALSE(r->component<AudioSource>()->isPlaying());
}

// An empty prefab list or no graph: nothing spawns, nothing breaks.
TEST(TrafficSpawner, WithoutModelsOrRoadsSpawnsNothing) {
    test::TestWorld tw;
    auto& s = tw.add<TrafficSpawner>("traffic");
    tw.seconds(1);
    EXPECT_EQ(s.spawned, 0);
    EXPECT_EQ(s.spawnOne(false), nullptr);
}

struct Walk {
    test::TestWorld tw;
    SceneObject& path = tw.object("path");
    SceneObject& walker = tw.object("walker");
    explicit Walk(std::vector<Vec3> points, float frameTime = 1.0f / 60.0f) : tw(frameTime) {
        for (size_t i = 0; i < points.size(); ++i)
            tw.object("waypoint " + std::to_string(i), &path).transform().setPosition(points[i]);
    }
};

TEST(PedestrianWalker, WalksTheLoopInOrderAndOnFromTheLastToTheFirst) {
    Walk w({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
    auto& p = w.walker.add<PedestrianWalker>();
    p.path.reset(&w.path);
    p.speed = 2;
    w.walker.transform().setPosition(Vec3(0, 0.15f, 0));
    w.tw.frame();
    std::vector<int> order;
    for (int f = 0; f < 60 * 20; ++f) {
        w.tw.frame();
        if (order.empty() || order.back() != p.target) order.push_back(p.target);
        ASSERT_NEAR(w.walker.transform().position().y, 0.15f, 1e-5f);  // stays on its pavement
        ASSERT_NEAR(w.walker.transform().up().y, 1, 1e-4f);            // upright
    }
    // 34.1 m round the loop at 2 m/s: a little over one lap in 20 s.
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 4), (std::vector<int>{1, 2, 0, 1}));
    // Facing where it walks: 40 m in, it is on its way from waypoint 0 to waypoint 1 again.
    EXPECT_GT(w.walker.transform().forward().z, 0.99f);
}

// The facing is kept from one frame to the next while the walker goes straight at its
// waypoint: a walker moved by someone else, or one hung under a turned parent, must still face
// where it goes from where it is.
TEST(PedestrianWalker, FacesItsWaypointFromWhereverItIsPut) {
    struct Case {
        const char* what;
        bool underTurnedParent;
        bool movedAside;
    };
    const Case cases[] = {
        {"moved aside", false, true},
        {"under a turned parent", true, false},
        {"under a turned parent, moved aside", true, true},
    };
    for (const Case& c : cases) {
        Walk w({{0, 0, 0}, {0, 0, 100}});
        if (c.underTurnedParent) {
            SceneObject& group = w.tw.object("group");
            group.transform().setPosition(Vec3(3, 0, -2));
            group.transform().setRotation(math::euler(0, 37, 0));
            w.walker.transform().setParent(&group.transform());
        }
        auto& p = w.walker.add<PedestrianWalker>();
        p.path.reset(&w.path);
        p.startIndex = 1;
        w.tw.frames(10);
        if (c.movedAside) w.walker.transform().setPosition(Vec3(12, 0, 40));
        w.tw.frames(2);
        const Vec3 pos = w.walker.transform().position();
        const Vec3 want = glm::normalize(Vec3(0 - pos.x, 0, 100 - pos.z));
        EXPECT_GT(glm::dot(w.walker.transform().forward(), want), 0.99999f) << c.what;
        EXPECT_NEAR(w.walker.transform().up().y, 1, 1e-4f) << c.what;
    }
}

TEST(PedestrianWalker, CoversTheSameGroundAtAnyFrameRate) {
    for (float dt : {1.0f / 30, 1.0f / 60, 1.0f / 144}) {
        Walk w({{0, 0, 0}, {0, 0, 100}}, dt);
        auto& p = w.walker.add<PedestrianWalker>();
        p.path.reset(&w.path);
        p.speed = 2;
        w.tw.frame();
        w.tw.seconds(5);
        EXPECT_NEAR(w.walker.transform().position().z, 10, 2 * dt * 2 + 1e-3f) << dt;
    }
}

TEST(PedestrianWalker, WithoutWaypointsStandsStillAndWithOneWalksThereAndStays) {
    Walk none({});
    auto& still = none.walker.add<PedestrianWalker>();
    still.path.reset(&none.path);
    none.walker.transform().setPosition(Vec3(3, 0, 3));
    none.tw.seconds(2);
    EXPECT_EQ(none.walker.transform().position(), Vec3(3, 0, 3));
    EXPECT_EQ(still.waypointCount(), 0);

    Walk one({{0, 0, 4}});
    auto& p = one.walker.add<PedestrianWalker>();
    p.path.reset(&one.path);
    p.startIndex = 7;  // wrapped into the path
    one.tw.seconds(5);
    EXPECT_LT(glm::length(one.walker.transform().position() - Vec3(0, 0, 4)), 0.06f);
    EXPECT_EQ(p.target, 0);
}

}  // namespace
