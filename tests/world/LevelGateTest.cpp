#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "state/GlobalScripts.h"
#include "support/TestWorld.h"
#include "world/LevelGate.h"

using namespace sb;

TEST(LevelGate, SwitchesItsObjectsByTheLevelAtLevelStart) {
    struct Case {
        int32_t level;
        bool active;
    };
    // The later worlds' range: world 1 (levels 0-4) stays empty, the edges are included.
    const Case cases[] = {{0, false}, {4, false},  {5, true},  {12, true},
                          {19, true}, {20, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        test::TestWorld tw;
        GlobalScripts::CurrLevelIndex = c.level;
        SceneObject& tower = tw.object("tower");
        SceneObject& shown = tw.object("shown");
        tower.setActive(false);  // how the scene keeps its enemies until the gate decides
        auto& gate = tw.add<LevelGate>("gate");
        gate.minLevel = 5;
        gate.maxLevel = 19;
        gate.objects = {Ref<SceneObject>(&tower), Ref<SceneObject>(&shown), Ref<SceneObject>()};
        tw.frame();
        EXPECT_EQ(tower.activeSelf(), c.active);
        EXPECT_EQ(shown.activeSelf(), c.active);
    }
}

TEST(LevelGate, DestroyedObjectsAreSkipped) {
    test::TestWorld tw;
    GlobalScripts::CurrLevelIndex = 7;
    SceneObject& gone = tw.object("gone");
    SceneObject& kept = tw.object("kept");
    auto& gate = tw.add<LevelGate>("gate");
    gate.objects = {Ref<SceneObject>(&gone), Ref<SceneObject>(&kept)};
    tw.frame();
    tw->destroy(gone);
    tw.frame();
    kept.setActive(false);
    gate.Apply();
    EXPECT_TRUE(kept.activeSelf());
}

// A level opens held behind its briefing: the enemies come on when the game first runs at normal
// speed, so their launchers start their timers in running time.
TEST(LevelGate, AnOpenGateWaitsForTheHeldGameToRun) {
    struct Case {
        int32_t level;
        bool waitForPlay;
        bool activeWhileHeld;
        bool activeOnceRunning;
    };
    const Case cases[] = {{7, true, false, true}, {7, false, true, true}, {2, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        test::TestWorld tw;
        GlobalScripts::CurrLevelIndex = c.level;
        SceneObject& tower = tw.object("tower");
        tower.setActive(false);
        auto& gate = tw.add<LevelGate>("gate");
        gate.waitForPlay = c.waitForPlay;
        gate.objects = {Ref<SceneObject>(&tower)};
        tw->setTimeScale(0);
        tw.frames(3);
        EXPECT_EQ(tower.activeSelf(), c.activeWhileHeld);
        tw->setTimeScale(0.5f);  // slowed is not running at normal speed
        tw.frames(2);
        EXPECT_EQ(tower.activeSelf(), c.activeWhileHeld);
        tw->setTimeScale(1);
        tw.frame();
        EXPECT_EQ(tower.activeSelf(), c.activeOnceRunning);
    }
}
