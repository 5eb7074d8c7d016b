// The city scenes as the game loads them: a minute of traffic, destroyed cars, the failure
// zones, the passers-by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "combat/RocketColisionChecker_QVD1.h"
#include "mission/MissionFail_QVD1.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "player/CharterScript.h"
#include "player/RoboTransformControler_QVD1.h"
#include "support/TestWorld.h"
#include "world/PedestrianWalker.h"
#include "world/RoadGraph.h"
#include "world/TrafficDriver.h"
#include "world/TrafficSpawner.h"

using namespace sb;

namespace {

struct CityScene {
    std::filesystem::path previous = Assets::contentRoot();
    test::TestWorld tw;
    TrafficSpawner* spawner = nullptr;
    RoadGraph* graph = nullptr;

    explicit CityScene(const char* scene) {
        Assets::setContentRoots(test::contentRoots());
        if (!SceneManager::of(tw.world()).loadScene(scene))
            throw std::runtime_error(SceneManager::of(tw.world()).lastError());
        // The briefing holds the game until its start button; traffic is what is tested here,
        // so time is set going once the briefing is up.
        tw.frames(2);
        tw->setTimeScale(1);
        tw.frame();
        spawner = tw->findComponent<TrafficSpawner>();
        graph = RoadGraph::find(tw.world());
        if (!spawner || !graph) throw std::runtime_error("no traffic in " + std::string(scene));
    }
    ~CityScene() { Assets::setContentRoot(previous); }

    std::vector<TrafficDriver*> driving() const {
        std::vector<TrafficDriver*> out;
        for (const auto& ref : spawner->cars()) {
            if (TrafficDriver* d = ref.get(); d && d->driving()) out.push_back(d);
        }
        return out;
    }
    // The car-destruction routine of the level (on the object tagged "controls"), or one added
    // for scenes without the player's rig.
    RocketColisionChecker_QVD1& destruction() {
        if (SceneObject* c = tw->findWithTag("controls"))
            if (auto* r = c->component<RocketColisionChecker_QVD1>()) return *r;
        SceneObject& c = tw.world().createObject("controls");
        c.setTag("controls");
        return c.add<RocketColisionChecker_QVD1>();
    }
};

class EveryCity : public ::testing::TestWithParam<const char*> {};

// A minute of play: the count never drops below 40, every car keeps moving, on the roads and
// on the ground; five cars destroyed on the way stay where they were, count once each, and
// are replaced by cars that appear out of the camera's sight.
TEST_P(EveryCity, TrafficDrivesTheRoadsForAMinuteAndReplacesDestroyedCars) {
    CityScene city(GetParam());
    ASSERT_GE(static_cast<int>(city.driving().size()), 40);

    std::map<TrafficDriver*, Vec3> last;
    for (TrafficDriver* d : city.driving())
        last[d] = d->transform().position();
    std::set<TrafficDriver*> known;
    for (const auto& r : city.spawner->cars())
        known.insert(r.get());

    struct Wreck {
        Ref<SceneObject> car;
        Vec3 where;
    };
    std::vector<Wreck> wrecks;
    const int framesPerSecond = static_cast<int>(std::lround(1.0f / city.tw.frameTime()));
    for (int second = 1; second <= 60; ++second) {
        if (second == 10) {
            auto cars = city.driving();
            ASSERT_GE(cars.size(), 5u);
            for (int i = 0; i < 5; ++i) {
                SceneObject& hull = *cars[static_cast<size_t>(i)]->hull;
                city.destruction().show_damgaecar(&hull);
                wrecks.push_back({Ref<SceneObject>(&cars[static_cast<size_t>(i)]->object()),
                                  cars[static_cast<size_t>(i)]->transform().position()});
            }
            EXPECT_EQ(RoboTransformControler_QVD1::carshitcount, 5);
        }

        for (int f = 0; f < framesPerSecond; ++f) {
            city.tw.frame();
            // Every new car shows up where the camera does not see it.
            for (const auto& r : city.spawner->cars()) {
                TrafficDriver* d = r.get();
                if (!d || known.count(d)) continue;
                known.insert(d);
                EXPECT_FALSE(city.spawner->visibleFromCamera(d->transform().position()))
                    << "a car appeared in sight at second " << second;
            }
        }
        const auto cars = city.driving();
        EXPECT_GE(static_cast<int>(cars.size()), 40) << "at second " << second;
        for (TrafficDriver* d : cars) {
            const Vec3 p = d->transform().position();
            EXPECT_NEAR(p.y, 0.0f, 0.05f) << d->object().name() << " at second " << second;
            EXPECT_TRUE(city.graph->onRoad(p))
                << d->object().name() << " left the roads at second " << second << ": "
                << city.graph->distanceToRoad(p) << " m from a centre line";
            if (auto it = last.find(d); it != last.end()) {
                EXPECT_GT(glm::length(p - it->second), 0.05f)
                    << d->object().name() << " stood still through second " << second;
            }
        }
        last.clear();
        for (TrafficDriver* d : cars)
            last[d] = d->transform().position();

        for (const Wreck& w : wrecks) {
            ASSERT_TRUE(w.car.get()) << "a destroyed car was deleted";
            EXPECT_FALSE(w.car->activeSelf());
            EXPECT_LT(glm::length(w.car->transform().position() - w.where), 1e-3f);
        }
    }
    EXPECT_EQ(RoboTransformControler_QVD1::carshitcount, 5) << "a destroyed car counted twice";
    EXPECT_GE(city.spawner->spawned, 48 + 5);
}

// The failure zones: the water beyond the quay and a floor far below the whole map, both
// triggers that end the mission.
TEST_P(EveryCity, WaterAndTheSpaceBelowTheMapAreFailureZones) {
    CityScene city(GetParam());
    int zones = 0;
    bool water = false, below = false;
    for (MissionFail_QVD1* zone : city.tw->findComponents<MissionFail_QVD1>()) {
        auto* box = zone->component<BoxCollider>();
        ASSERT_NE(box, nullptr) << zone->object().name();
        EXPECT_TRUE(box->isTrigger()) << zone->object().name();
        ++zones;
        const Vec3 top = zone->transform().position() +
                         Vec3(0, zone->transform().lossyScale().y * box->size().y / 2, 0);
        water |= zone->object().name() == "Water trigger" && top.y < 0;
        below |= zone->object().name() == "Below the map" && top.y < -20;
    }
    EXPECT_EQ(zones, 2);
    EXPECT_TRUE(water);
    EXPECT_TRUE(below);
}

// The player's robot dropped into the harbour, or below the map, ends the mission in failure.
TEST_P(EveryCity, ThePlayerFallingIntoTheHarbourOrOffTheMapFailsTheMission) {
    if (!std::filesystem::exists(test::contentDir() + "/prefabs/gameplay/LevelRig.json"))
        GTEST_SKIP() << "no level rig in this tree";
    const RoadGraph* roads = nullptr;
    float harbour = 0;
    {
        CityScene probe(GetParam());
        roads = probe.graph;
        for (const Vec3& n : roads->nodes)
            harbour = std::max(harbour, n.z);
    }
    for (Vec3 drop : {Vec3(30, 4, harbour + 60), Vec3(0, -25, 0)}) {
        CityScene city(GetParam());
        SceneObject* robot = city.tw->find("LevelRig/robot");
        ASSERT_NE(robot, nullptr);
        robot->transform().setPosition(drop);
        city.tw.seconds(4);
        EXPECT_TRUE(city.tw.logged("col"))
            << "dropped at " << drop.x << "," << drop.y << "," << drop.z;
    }
}

// Passers-by walk their loops on the pavements, some with our walker, some with the game's
// path walker: after 20 s they have all moved, none is on a road, all on the pavement's height.
TEST_P(EveryCity, PassersByWalkThePavements) {
    CityScene city(GetParam());
    std::map<SceneObject*, Vec3> start;
    int ours = 0, charters = 0;
    for (auto* w : city.tw->findComponents<PedestrianWalker>()) {
        EXPECT_EQ(w->waypointCount(), 4) << w->object().name();
        start[&w->object()] = w->transform().position();
        ++ours;
    }
    for (auto* w : city.tw->findComponents<CharterScript>()) {
        EXPECT_EQ(w->Targets.size(), 4u) << w->object().name();
        start[&w->object()] = w->transform().position();
        ++charters;
    }
    EXPECT_GE(ours, 20);
    EXPECT_GE(charters, 8);
    city.tw.seconds(20);
    for (auto [o, from] : start) {
        const Vec3 p = o->transform().position();
        EXPECT_GT(glm::length(p - from), 5.0f) << o->name();
        EXPECT_GT(city.graph->distanceToRoad(p), city.graph->roadHalfWidth)
            << o->name() << " walked onto a road";
        EXPECT_NEAR(p.y, 0.15f, 0.01f) << o->name();
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, EveryCity, ::testing::Values("City", "The City 1", "The City 3"),
                         [](const auto& info) {
                             std::string n = info.param;
                             std::erase(n, ' ');
                             return n;
                         });

}  // namespace
