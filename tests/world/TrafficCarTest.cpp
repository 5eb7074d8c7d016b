// Traffic cars on a small road graph: the car models as content builds them, how they are
// destroyed, and how they drive.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "combat/DamageManager.h"
#include "combat/DamagePlayer.h"
#include "combat/RocketColisionChecker_QVD1.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Prefab.h"
#include "platform/core/Assets.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "player/RoboTransformControler_QVD1.h"
#include "support/TestWorld.h"
#include "world/RoadGraph.h"
#include "world/TrafficDriver.h"

using namespace sb;

namespace {

// A square of four 60 m roads (0-1-2-3) with a dead end (4) off its first corner:
//
//   1 ---- 2
//   |      |
//   0 ---- 3
//   |
//   4
struct Street {
    std::filesystem::path previous = Assets::contentRoot();
    test::TestWorld tw;
    RoadGraph* graph = nullptr;
    RocketColisionChecker_QVD1* checker = nullptr;

    Street() {
        Assets::setContentRoots(test::contentRoots());
        SceneObject& controls = tw.object("controls");
        controls.setTag("controls");
        checker = &controls.add<RocketColisionChecker_QVD1>();
        graph = &tw.add<RoadGraph>("roads");
        graph->nodes = {{0, 0, 0}, {0, 0, 60}, {60, 0, 60}, {60, 0, 0}, {0, 0, -60}};
        graph->links = {0, 1, 1, 2, 2, 3, 3, 0, 0, 4};
        graph->rebuild();
    }
    ~Street() { Assets::setContentRoot(previous); }

    SceneObject& car(const std::string& model, int from, int to, float along, bool drives = true) {
        std::string error;
        auto prefab = Assets::load<Prefab>("prefabs/traffic/" + model + ".json", error);
        if (!prefab) throw std::runtime_error(error);
        SceneObject* o = instantiate(tw.world(), prefab, {0, 0, 0}, math::identity());
        if (!o) throw std::runtime_error("cannot instance " + model);
        auto* d = o->component<TrafficDriver>();
        if (!d->place(*graph, from, to, along)) throw std::runtime_error("not placed");
        d->setEnabled(drives);
        return *o;
    }
    static TrafficDriver& driver(SceneObject& car) { return *car.component<TrafficDriver>(); }
    // Ground distance of p from the centre line of the road a-b, positive on the right of a
    // driver going from a to b.
    float rightOf(const Vec3& p, int a, int b) const {
        const Vec3 pa = graph->nodes[static_cast<size_t>(a)],
                   pb = graph->nodes[static_cast<size_t>(b)];
        const Vec3 d = glm::normalize(Vec3(pb.x - pa.x, 0, pb.z - pa.z));
        const Vec3 right(d.z, 0, -d.x);
        return glm::dot(Vec3(p.x - pa.x, 0, p.z - pa.z), right);
    }
};

int activeMeshes(const SceneObject& root) {
    int n = 0;
    for (const auto* mr : root.componentsBelow<MeshRenderer>(true))
        n += mr->object().activeInTree() ? 1 : 0;
    return n;
}

class EveryModel : public ::testing::TestWithParam<const char*> {};

// Whatever destroys a car must hide all of it and count it once. So every model has one
// solid part, "hull", three levels below the root (where a blast's car-part rule looks) and
// tagged like the root (where a rocket's touch looks), holding every visible part.
TEST_P(EveryModel, IsATaggedCarWithOneSolidHullThreeLevelsDownHoldingEveryPart) {
    Street s;
    SceneObject& car = s.car(GetParam(), 0, 1, 10);
    EXPECT_EQ(car.tag(), "TrafficCar");
    ASSERT_NE(car.component<RigidBody>(), nullptr);
    EXPECT_TRUE(car.component<RigidBody>()->isKinematic());
    auto* engine = car.component<AudioSource>();
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->clip);
    EXPECT_EQ(engine->clip.path, "audio/engine_loop.wav");

    const auto colliders = car.componentsBelow<Collider>(true);
    ASSERT_EQ(colliders.size(), 1u);
    SceneObject& hull = colliders[0]->object();
    EXPECT_EQ(hull.name(), "hull");
    EXPECT_EQ(hull.tag(), "TrafficCar");
    const Transform* third = hull.transform().parent()->parent()->parent();
    EXPECT_EQ(third, &car.transform());
    EXPECT_NE(hull.component<DamageManager>(), nullptr);
    EXPECT_EQ(Street::driver(car).hull.get(), &hull);
    for (const auto* mr : car.componentsBelow<MeshRenderer>(true))
        EXPECT_TRUE(mr->object().transform().isChildOf(hull.transform())) << mr->object().name();
    EXPECT_GE(activeMeshes(car), 6);
}

INSTANTIATE_TEST_SUITE_P(Models, EveryModel,
                         ::testing::Values("sedan", "hatchback", "taxi", "van", "truck"));

// The three ways a car is destroyed, each hiding the whole car, counting it once, and leaving
// it switched off where it was.
enum class Hit { RocketTouch, HitPointsRunOut, Blast };

class Destruction : public ::testing::TestWithParam<Hit> {};

TEST_P(Destruction, HidesTheWholeCarCountsItOnceAndLeavesItWhereItWas) {
    Street s;
    SceneObject& car = s.car("sedan", 0, 1, 20);
    SceneObject& bystander = s.car("van", 1, 2, 30);  // 40 m away: out of every blast
    s.tw.frame();                                     // the colliders join the simulation
    const Vec3 where = car.transform().position();
    SceneObject& hull = *Street::driver(car).hull;

    auto blast = [&] {
        SceneObject& rocket = s.tw.object("rocket");
        rocket.transform().setPosition(where + Vec3(0, 1, 3));
        auto& damage = rocket.add<DamagePlayer>();
        damage.Explosive = true;
        damage.ExplosionRadius = 6;
        damage.Active();
    };
    switch (GetParam()) {
        case Hit::RocketTouch: {
            SceneObject& rocket = s.tw.object("rocket");
            auto& checker = rocket.add<RocketColisionChecker_QVD1>();
            Contact c;
            c.other = &hull;
            checker.onContact(c);
            break;
        }
        case Hit::HitPointsRunOut:
            for (int i = 0; i < 5; ++i)
                hull.component<DamageManager>()->ApplyDamage(20);
            break;
        case Hit::Blast:
            blast();
            break;
    }
    EXPECT_EQ(RoboTransformControler_QVD1::carshitcount, 1);
    EXPECT_EQ(activeMeshes(car), 0);
    s.tw.frames(3);
    EXPECT_FALSE(car.activeSelf()) << "the wrecked car left the traffic";
    EXPECT_FALSE(Street::driver(car).driving());

    // Another blast on the same spot finds nothing left to count.
    blast();
    s.tw.seconds(3);
    EXPECT_EQ(RoboTransformControler_QVD1::carshitcount, 1);
    EXPECT_LT(glm::length(car.transform().position() - where), 1e-4f);
    EXPECT_TRUE(Street::driver(bystander).driving());
}

INSTANTIATE_TEST_SUITE_P(Hits, Destruction,
                         ::testing::Values(Hit::RocketTouch, Hit::HitPointsRunOut, Hit::Blast),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Hit::RocketTouch:
                                     return std::string("RocketTouch");
                                 case Hit::HitPointsRunOut:
                                     return std::string("HitPoints");
                                 default:
                                     return std::string("Blast");
                             }
                         });

// Round the square for a minute: always on the right-hand lane of a road or inside a
// junction, turning at every corner, through all four roads, upright on the ground.
TEST(TrafficDriver, KeepsToItsLaneAndTurnsAtTheJunctions) {
    Street s;
    s.graph->links = {0, 1, 1, 2, 2, 3, 3, 0};  // no dead end: it must turn at every corner
    s.graph->rebuild();
    SceneObject& car = s.car("sedan", 0, 1, 0);
    TrafficDriver& d = Street::driver(car);
    std::set<std::pair<int, int>> roads;
    Vec3 last = car.transform().position();
    for (int f = 0; f < 60 * 60; ++f) {
        s.tw.frame();
        const Vec3 p = car.transform().position();
        ASSERT_TRUE(s.graph->onRoad(p)) << "frame " << f;
        ASSERT_NEAR(p.y, 0, 1e-4f);
        ASSERT_NEAR(car.transform().up().y, 1, 1e-4f);
        // Facing the way it goes, round the curves (every heading there is) too.
        if (glm::length(p - last) > 0.01f) {
            ASSERT_GT(glm::dot(car.transform().forward(), glm::normalize(p - last)), 0.999f)
                << "frame " << f;
        }
        last = p;
        roads.insert({d.fromNode, d.toNode});
        const Vec3 a = s.graph->nodes[static_cast<size_t>(d.fromNode)];
        const Vec3 b = s.graph->nodes[static_cast<size_t>(d.toNode)];
        const float fromA = glm::length(Vec3(p.x - a.x, 0, p.z - a.z));
        const float fromB = glm::length(Vec3(p.x - b.x, 0, p.z - b.z));
        // Away from the junctions: on the lane, 2 m right of the centre line, facing along it.
        if (fromA > 8 && fromB > 8) {
            ASSERT_NEAR(s.rightOf(p, d.fromNode, d.toNode), s.graph->laneOffset, 0.05f);
            ASSERT_GT(glm::dot(car.transform().forward(), glm::normalize(b - a)), 0.999f);
        }
    }
    // Four roads, driven one way round (a car never turns back on a road that goes on).
    EXPECT_EQ(roads.size(), 4u);
    EXPECT_GT(d.speed, 0);
}

TEST(TrafficDriver, TurnsAroundAtADeadEnd) {
    Street s;
    SceneObject& car = s.car("hatchback", 0, 4, 30);
    TrafficDriver& d = Street::driver(car);
    bool cameBack = false;
    for (int f = 0; f < 60 * 15 && !cameBack; ++f) {
        s.tw.frame();
        ASSERT_TRUE(s.graph->onRoad(car.transform().position())) << "frame " << f;
        cameBack = d.fromNode == 4 && d.toNode == 0;
    }
    EXPECT_TRUE(cameBack);
}

// What stands in its lane: the player and a car going its way stop it short of them; a car
// crossing its path at a junction does not (so junctions never lock up).
TEST(TrafficDriver, StopsBehindThePlayerAndACarAheadButNotForCrossingTraffic) {
    Street s;
    SceneObject& car = s.car("sedan", 0, 1, 0);
    TrafficDriver& d = Street::driver(car);

    SceneObject& player = s.tw.object("robot");
    player.setTag("Player");
    player.transform().setPosition(Vec3(2, 1, 35));
    auto& body = player.add<RigidBody>();
    body.setUseGravity(false);
    player.add<BoxCollider>().setSize(Vec3(1.5f, 2, 1.5f));
    s.tw.seconds(8);
    EXPECT_TRUE(d.blocked);
    EXPECT_NEAR(d.speed, 0, 1e-3f);
    const float front = car.transform().position().z + d.frontOffset.z;
    EXPECT_GE(35 - 0.75f - front, d.stopGap - 0.3f) << "stopped too close";
    EXPECT_LT(35 - 0.75f - front, d.stopGap + 1.0f) << "stopped too far back";

    player.setActive(false);
    s.tw.seconds(2);
    EXPECT_FALSE(d.blocked);
    EXPECT_GT(d.speed, 1);

    // A parked car (its driver off) on the same lane stops it too.
    SceneObject& other = s.car("van", 1, 2, 20, false);
    s.tw.seconds(15);
    EXPECT_EQ(d.fromNode, 1);
    EXPECT_EQ(d.toNode, 2);
    EXPECT_NEAR(d.speed, 0, 1e-3f);
    const float gap = glm::length(other.transform().position() - car.transform().position());
    EXPECT_LT(gap, 2.5f + 4.3f / 2 + 5.0f / 2 + d.stopGap + 1.0f);

    // The same car turned across the lane is crossing traffic: no stop.
    other.transform().setRotation(math::euler(0, 0, 0));
    s.tw.seconds(1);
    EXPECT_FALSE(d.blocked);
    EXPECT_GT(d.speed, 1);
}

// What belongs to the player or to a car stops a car even when it is scenery to the physics (a
// collider without a body); the rest of the scenery is roadside and never does.
TEST(TrafficDriver, StopsForBodilessPartsOfThePlayerOrOfACarButNotForOtherScenery) {
    enum Owner { Nobody, Player, BelowPlayer, BelowCar };
    for (Owner owner : {Nobody, Player, BelowPlayer, BelowCar}) {
        SCOPED_TRACE(owner);
        Street s;
        SceneObject& car = s.car("sedan", 0, 1, 0);
        TrafficDriver& d = Street::driver(car);
        SceneObject& post = s.tw.object("post");
        post.transform().setPosition(Vec3(2, 1, 35));
        post.add<BoxCollider>().setSize(Vec3(1.5f, 2, 1.5f));
        if (owner == Player) post.setTag("Player");
        if (owner == BelowPlayer || owner == BelowCar) {
            SceneObject& holder = s.tw.object("holder");
            if (owner == BelowPlayer) holder.setTag("Player");
            // A driver switched off, facing the same way, on an object without a body.
            if (owner == BelowCar) holder.add<TrafficDriver>().setEnabled(false);
            post.transform().setParent(&holder.transform());
        }
        bool everBlocked = false;
        for (int i = 0; i < 8 * 60; ++i) {  // eight seconds
            s.tw.frames(1);
            everBlocked = everBlocked || d.blocked;
        }
        if (owner == Nobody) {
            EXPECT_FALSE(everBlocked);
            EXPECT_GT(car.transform().position().z, 40) << "drove through the roadside";
            continue;
        }
        EXPECT_TRUE(d.blocked);
        EXPECT_NEAR(d.speed, 0, 1e-3f);
        const float front = car.transform().position().z + d.frontOffset.z;
        EXPECT_GE(35 - 0.75f - front, d.stopGap - 0.3f) << "stopped too close";
        EXPECT_LT(35 - 0.75f - front, d.stopGap + 1.0f) << "stopped too far back";
    }
}

// Bad data in the graph: links out of range, to themselves, listed twice or left half are
// skipped; lookups out of range give nothing rather than reading past the lists.
TEST(RoadGraph, SkipsBrokenLinksAndAnswersOutOfRangeLookupsWithNothing) {
    test::TestWorld tw;
    auto& g = tw.add<RoadGraph>("roads");
    g.nodes = {{0, 0, 0}, {0, 0, 50}, {50, 0, 50}};
    g.links = {0, 1, 1, 1, 0, 7, -1, 2, 1, 0, 1, 2, 2};
    g.rebuild();
    EXPECT_TRUE(tw.logged("RoadGraph: 4 link(s) left out on roads"));
    EXPECT_EQ(g.linkCount(), 2);
    EXPECT_TRUE(g.linked(1, 0));
    EXPECT_TRUE(g.linked(2, 1));
    EXPECT_FALSE(g.linked(0, 2));
    EXPECT_TRUE(g.neighbours(-1).empty());
    EXPECT_TRUE(g.neighbours(3).empty());
    Vec3 a, b;
    EXPECT_FALSE(g.lane(0, 2, a, b));
    EXPECT_FALSE(g.lane(0, 9, a, b));

    // Right-hand lanes: going north (+Z) the lane is east of the centre line (+X).
    ASSERT_TRUE(g.lane(0, 1, a, b));
    EXPECT_NEAR(a.x, 2, 1e-5f);
    EXPECT_NEAR(a.z, 6, 1e-5f);
    EXPECT_NEAR(b.z, 44, 1e-5f);
    ASSERT_TRUE(g.lane(1, 0, a, b));
    EXPECT_NEAR(a.x, -2, 1e-5f);
    EXPECT_NEAR(g.distanceToRoad({3, 5, 20}), 3, 1e-5f);
    EXPECT_TRUE(g.onRoad({3.9f, 0, 20}));
    EXPECT_FALSE(g.onRoad({5, 0, 20}));

    // A car placed on an unlinked pair stays where it is and is not driving.
    SceneObject& o = tw.object("car");
    auto& d = o.add<TrafficDriver>();
    EXPECT_FALSE(d.place(g, 0, 2, 5));
    EXPECT_FALSE(d.driving());

    auto& empty = tw.add<RoadGraph>("nothing");
    EXPECT_TRUE(std::isinf(empty.distanceToRoad({0, 0, 0})));
    EXPECT_FALSE(d.placeNearest(empty));
    const RoadGraph::Spot none = empty.nearestRoad({0, 0, 0});
    EXPECT_EQ(none.a, -1);
    EXPECT_TRUE(std::isinf(none.distance));
}

// Where on the roads a point is nearest: which road, and the point of its centre line, on the
// ground whatever the height; past a road's end the junction itself.
TEST(RoadGraph, NearestRoadGivesTheRoadAndThePointOfItsCentreLine) {
    Street s;
    struct Case {
        const char* where;
        Vec3 p;
        int a, b;
        Vec3 point;
        float distance;
    } cases[] = {
        {"beside the first road, above the ground", {3, 7, 20}, 0, 1, {0, 0, 20}, 3},
        {"inside the square, nearer its north side", {30, 0, 55}, 1, 2, {30, 0, 60}, 5},
        {"beyond the dead end", {-4, 0, -70}, 0, 4, {0, 0, -60}, std::sqrt(116.0f)},
    };
    for (const Case& c : cases) {
        const RoadGraph::Spot spot = s.graph->nearestRoad(c.p);
        EXPECT_EQ(std::minmax(spot.a, spot.b), std::minmax(c.a, c.b)) << c.where;
        EXPECT_NEAR(glm::distance(spot.point, c.point), 0, 1e-4f) << c.where;
        EXPECT_NEAR(spot.distance, c.distance, 1e-4f) << c.where;
    }
}

// A car in a scene file, not placed by the spawner, joins the nearest lane going its way.
TEST(TrafficDriver, ACarStandingNearARoadJoinsTheNearestLaneItFaces) {
    Street s;
    SceneObject& o = s.tw.object("car");
    o.transform().setPositionAndRotation(Vec3(30, 0, 58), math::euler(0, 270, 0));  // west
    auto& d = o.add<TrafficDriver>();
    s.tw.frame();
    EXPECT_EQ(d.fromNode, 2);
    EXPECT_EQ(d.toNode, 1);
    EXPECT_NEAR(o.transform().position().z, 62, 0.2f);  // the westbound lane is north
}

}  // namespace
