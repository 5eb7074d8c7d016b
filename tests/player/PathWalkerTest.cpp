// Pedestrians: the looped waypoint walk with its look-ahead halt, and the two animation
// switches placed on characters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "player/AnimationController.h"
#include "player/CharterScript.h"
#include "player/PlayerRig.h"
#include "player/animationchecker.h"
#include "support/TestWorld.h"

namespace {

using sb::Vec3;

// A walker at the origin facing +Z, and a path object whose children are the waypoints.
struct Pedestrian {
    explicit Pedestrian(const std::vector<Vec3>& waypoints, float frameTime = 1.0f / 60.0f,
                        float speed = 2.0f)
        : tw(frameTime) {
        path = &tw.object("path");
        for (size_t i = 0; i < waypoints.size(); ++i)
            tw.object("wp" + std::to_string(i), path).transform().setPosition(waypoints[i]);
        walker = &tw.add<CharterScript>("walker");
        walker->speed = speed;
        walker->pathsGiven.reset(path);
        // The ray starts just ahead of the chest, clear of the character itself.
        walker->frontoffSets = Vec3(0, 1, 0.5f);
    }
    Vec3 position() { return walker->transform().position(); }

    sb::test::TestWorld tw;
    sb::SceneObject* path = nullptr;
    CharterScript* walker = nullptr;
};

void expectNear(const Vec3& a, const Vec3& b, float tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST(PathWalker, WalksTheWaypointsInOrderPausesAtTheLastAndHeadsBackToTheFirst) {
    Pedestrian p({{0, 0, 2}, {2, 0, 2}, {2, 0, 0}});
    p.tw.frame();
    ASSERT_EQ(p.walker->Targets.size(), 3u);
    EXPECT_EQ(p.walker->Targets[1].get()->name(), "wp1") << "child order";

    std::vector<int> visited;
    int lastFrames = 0;
    for (int i = 0; i < 600 && visited.size() < 5; ++i) {
        const int before = p.walker->counter;
        const bool wasComplete = p.walker->isComplete;
        p.tw.frame();
        if (p.walker->counter != before) visited.push_back(p.walker->counter);
        if (!wasComplete && p.walker->isComplete)
            lastFrames = 1;
        else if (wasComplete && p.walker->isComplete)
            ++lastFrames;
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 0, 1, 2}));
    EXPECT_EQ(lastFrames, 1) << "one frame at the last waypoint, then back to the first";
}

TEST(PathWalker, FacesTheWaypointUpright) {
    Pedestrian p({{3, 5, 0}});
    p.tw.frames(2);
    const Vec3 f = p.walker->transform().forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-4f);
    EXPECT_NEAR(f.y, 0.0f, 1e-4f) << "it does not tilt towards a waypoint above it";
    EXPECT_NEAR(p.walker->transform().up().y, 1.0f, 1e-4f);
}

// The facing is kept from one frame to the next while the walker goes straight at its
// waypoint; anything that moves the walker or the waypoint meanwhile must turn it anew.
TEST(PathWalker, FacesTheWaypointAfterTheWalkerOrTheWaypointIsMoved) {
    struct Case {
        const char* what;
        Vec3 walkerTo;    // where the walker is put after a few frames (NaN: left alone)
        Vec3 waypointTo;  // where the waypoint is put (NaN: left alone)
    };
    const float kLeave = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"walker moved aside", {8, 0, 20}, Vec3(kLeave)},
        {"waypoint moved", Vec3(kLeave), {-30, 0, 40}},
        {"both moved", {5, 0, 5}, {20, 0, 60}},
    };
    for (const Case& c : cases) {
        Pedestrian p({{0, 0, 50}});
        p.tw.frames(10);
        if (!std::isnan(c.walkerTo.x)) p.walker->transform().setPosition(c.walkerTo);
        if (!std::isnan(c.waypointTo.x)) p.path->transform().child(0)->setPosition(c.waypointTo);
        p.tw.frames(2);
        const Vec3 goal = p.path->transform().child(0)->position();
        const Vec3 pos = p.position();
        const Vec3 want = glm::normalize(Vec3(goal.x - pos.x, 0, goal.z - pos.z));
        EXPECT_GT(glm::dot(p.walker->transform().forward(), want), 0.99999f) << c.what;
    }
}

TEST(PathWalker, OneWaypointIsReachedAndHeldWhileCompleteAlternatesEachFrame) {
    Pedestrian p({{0, 0, 1}});
    p.tw.seconds(1.0);
    expectNear(p.position(), Vec3(0, 0, 1), 1e-4f, "at the waypoint");
    std::vector<bool> complete;
    for (int i = 0; i < 4; ++i) {
        p.tw.frame();
        complete.push_back(p.walker->isComplete);
        EXPECT_EQ(p.walker->counter, 0);
        expectNear(p.position(), Vec3(0, 0, 1), 1e-4f, "stays there");
    }
    EXPECT_NE(complete[0], complete[1]);
    EXPECT_NE(complete[1], complete[2]);
    EXPECT_NE(complete[2], complete[3]);
}

TEST(PathWalker, CoversSpeedUnitsPerSecondAtAnyFrameRate) {
    for (float frameTime : {1.0f / 30.0f, 1.0f / 120.0f}) {
        Pedestrian p({{0, 0, 100}}, frameTime, 2.0f);
        p.tw.frame();  // first run: the walk starts with this frame
        const float start = p.position().z;
        p.tw.seconds(1.0);
        EXPECT_NEAR(p.position().z - start, 2.0f, 1e-3f) << "frame time " << frameTime;
    }
}

TEST(PathWalker, HaltsOnlyForThePoliceCarModelWithinSixUnitsAhead) {
    struct Case {
        const char* name;
        Vec3 at;
        bool halts;
    };
    const Case cases[] = {
        {"pasted__polySurface1", {0, 1, 4}, true},
        {"pasted__polySurface1", {0, 1, 6.2f}, true},  // box face at 5.7 from the ray's origin
        {"pasted__polySurface1", {0, 1, 8}, false},    // beyond the look-ahead
        {"pasted__polySurface1", {3, 1, 4}, false},    // beside the path, not ahead
        {"TrafficCar", {0, 1, 4}, false},              // anything else ahead does not halt it
    };
    for (const Case& c : cases) {
        Pedestrian p({{0, 0, 50}});
        sb::SceneObject& obstacle = p.tw.object(c.name);
        obstacle.transform().setPosition(c.at);
        obstacle.add<sb::BoxCollider>();
        p.tw.frames(30);
        const std::string what = std::string(c.name) + " at z " + std::to_string(c.at.z);
        if (c.halts) {
            expectNear(p.position(), Vec3(0), 1e-5f, what);
            ASSERT_NE(p.walker->hit().get(), nullptr) << what;
            EXPECT_EQ(p.walker->hit().get(), &obstacle);
        } else {
            EXPECT_GT(p.position().z, 0.5f) << what;
        }
    }
}

TEST(PathWalker, WalksOnOnceThePoliceCarIsGone) {
    Pedestrian p({{0, 0, 50}});
    sb::SceneObject& car = p.tw.object(CharterScript::kBlockerName);
    car.transform().setPosition(Vec3(0, 1, 4));
    car.add<sb::BoxCollider>();
    p.tw.frames(20);
    EXPECT_FLOAT_EQ(p.position().z, 0.0f);
    p.tw->destroy(car);
    p.tw.frames(31);
    EXPECT_NEAR(p.position().z, 1.0f, 0.05f) << "half a second at 2 units per second";
}

// Whether the police-car model is there decides the walk, however it came to be there or
// stopped being it: made, renamed to it or away from it, turned off and on.
TEST(PathWalker, HaltsWhileAColliderOnThePoliceCarModelIsAheadHoweverItGotThere) {
    Pedestrian p({{0, 0, 50}});
    sb::SceneObject& crate = p.tw.object("crate");
    crate.transform().setPosition(Vec3(0, 1, 5));
    crate.add<sb::BoxCollider>();
    const auto walked = [&](int frames) {
        const float before = p.position().z;
        p.tw.frames(frames);
        return p.position().z - before;
    };
    EXPECT_GT(walked(10), 0.2f) << "a crate does not halt it";
    EXPECT_EQ(p.walker->hit().get(), &crate) << "what is ahead is reported all the same";
    crate.setName(CharterScript::kBlockerName);
    EXPECT_FLOAT_EQ(walked(10), 0.0f) << "renamed to the police-car model";
    EXPECT_EQ(p.walker->hit().get(), &crate);
    crate.setActive(false);
    EXPECT_GT(walked(10), 0.2f) << "turned off";
    EXPECT_EQ(p.walker->hit().get(), nullptr) << "nothing ahead once it is off";
    crate.setActive(true);
    EXPECT_FLOAT_EQ(walked(10), 0.0f) << "turned on again";
    crate.setName("crate");
    EXPECT_GT(walked(10), 0.2f) << "renamed away";
}

// What the look met is the same whether it is read after every frame or only now and then,
// and reading it changes nothing of the walk.
TEST(PathWalker, WhatTheLookMetReadsTheSameHoweverOftenItIsRead) {
    Pedestrian often({{0, 0, 50}});
    Pedestrian seldom({{0, 0, 50}});
    for (Pedestrian* p : {&often, &seldom}) {
        sb::SceneObject& post = p->tw.object("post");
        post.transform().setPosition(Vec3(0, 1, 9));
        post.transform().setLocalScale(Vec3(0.3f, 2, 0.3f));
        post.add<sb::BoxCollider>();
    }
    int sawPost = 0, sawNothing = 0;
    for (int frame = 1; frame <= 360; ++frame) {
        often.tw.frame();
        seldom.tw.frame();
        const bool seen = often.walker->hit().get() != nullptr;
        (seen ? sawPost : sawNothing) += 1;
        if (frame % 30 == 0) {
            EXPECT_EQ(seldom.walker->hit().get() != nullptr, seen) << "frame " << frame;
            EXPECT_EQ(seldom.position(), often.position()) << "frame " << frame;
        }
    }
    // Nothing ahead, then the post within reach, then nothing once the ray starts beyond it.
    EXPECT_GT(sawPost, 100);
    EXPECT_GT(sawNothing, 100);
    EXPECT_GT(often.position().z, 9.5f) << "walked on through the post";
}

TEST(PathWalker, PoliceCarSwitchStopsTheWalk) {
    Pedestrian p({{0, 0, 50}});
    p.walker->isCollideWithPoliceCar = true;
    p.tw.frames(30);
    expectNear(p.position(), Vec3(0), 1e-6f, "held by the switch");
    p.walker->isCollideWithPoliceCar = false;
    p.tw.frames(30);
    EXPECT_GT(p.position().z, 0.5f);
}

TEST(PathWalker, WithoutWaypointsItStandsWithoutAnErrorEveryFrame) {
    Pedestrian empty({});
    Pedestrian noPath({});
    noPath.walker->pathsGiven.reset();
    Pedestrian goneWaypoint({{0, 0, 5}});
    goneWaypoint.tw.frame();
    goneWaypoint.tw->destroy(goneWaypoint.path->transform().child(0)->object());
    goneWaypoint.tw.frame();  // removed at the end of this frame
    for (Pedestrian* p : {&empty, &noPath, &goneWaypoint}) {
        const Vec3 start = p->position();
        p->tw.frames(120);
        EXPECT_TRUE(p->walker->Targets.empty() || p->walker->Targets[0].get() == nullptr);
        EXPECT_EQ(p->walker->counter, 0);
        EXPECT_FALSE(p->walker->isComplete);
        expectNear(p->position(), start, 1e-6f, "standing");
        EXPECT_TRUE(p->tw.log().lines().empty()) << p->tw.log().lines().front();
    }
}

TEST(AnimationSwitches, RunStateWritesRunspeedEveryFrame) {
    struct Case {
        int speed;
        float runspeed;
    };
    // 0.25 is what the character had before; a state outside 0..2 leaves it.
    const Case cases[] = {{2, -1.0f}, {1, 1.0f}, {0, 0.0f}, {3, 0.25f}, {-1, 0.25f}};
    for (const Case& c : cases) {
        sb::test::TestWorld tw;
        sb::SceneObject& who = tw.object("pedestrian");
        auto& anim = who.add<sb::Animator>();
        anim.setController(controllerWith({}, {"runspeed"}));
        auto& checker = who.add<animationchecker>();
        checker.speed = c.speed;
        anim.setFloat("runspeed", 0.25f);
        tw.frame();
        EXPECT_EQ(checker.anim.get(), &anim);
        EXPECT_FLOAT_EQ(anim.getFloat("runspeed"), c.runspeed) << "speed " << c.speed;
        anim.setFloat("runspeed", 0.25f);
        tw.frame();
        EXPECT_FLOAT_EQ(anim.getFloat("runspeed"), c.runspeed) << "held, speed " << c.speed;
    }
}

TEST(AnimationSwitches, WithoutAStateMachineTheyDoNothingQuietly) {
    sb::test::TestWorld tw;
    sb::SceneObject& who = tw.object("statue");
    who.add<animationchecker>().speed = 1;
    auto& ctl = who.add<AnimationController>();
    tw.frames(3);
    ctl.go();
    ctl.back();
    EXPECT_TRUE(tw.log().lines().empty());
}

TEST(AnimationSwitches, GoAndBackFireTheirTriggers) {
    sb::test::TestWorld tw;
    sb::SceneObject& door = tw.object("door");
    auto& anim = door.add<sb::Animator>();
    anim.setController(controllerWith({}, {}, {"go", "back"}));
    auto& ctl = door.add<AnimationController>();
    tw.frame();
    EXPECT_EQ(ctl.animator.get(), &anim);
    ctl.go();
    EXPECT_TRUE(anim.getBool("go"));
    EXPECT_FALSE(anim.getBool("back"));
    ctl.back();
    EXPECT_TRUE(anim.getBool("back"));
}

}  // namespace
