// Playing the level rig from content as a player does: transformations in a row.

#include <gtest/gtest.h>

#include <string>

#include "world/LevelRig.h"

using namespace sb;

// The robot model unfolds on every change from the robot to a vehicle, not only on the first
// of the level: each time its head starts at full size and shrinks as the unfolding goes on.
TEST(LevelRigPlay, TheRobotUnfoldsAgainOnEveryChangeToAVehicle) {
    LevelRig level(0, true);
    ASSERT_TRUE(level.startPlay());
    RoboTransformControler_QVD1* ctl = level.controller();
    SceneObject* head = level.at("Animrobot/head");
    ASSERT_TRUE(ctl && head);
    for (const char* vehicle : {"car", "bike"}) {
        ASSERT_EQ(level.form()->name(), "robot");
        ctl->start_transformationto_Obj(vehicle);
        level.tw.frames(2);
        EXPECT_NEAR(head->transform().localScale().x, 1, 0.02) << vehicle;
        level.tw.seconds(0.6 - 2.0 / 60);
        EXPECT_NEAR(head->transform().localScale().x, 0.6, 0.03) << vehicle << " at 0.6 s";
        level.tw.seconds(3);
        ASSERT_EQ(level.form()->name(), vehicle);
        if (std::string(vehicle) == "car") {
            ctl->start_transformationto_Obj("robot");
            level.tw.seconds(4);
        }
    }
}
