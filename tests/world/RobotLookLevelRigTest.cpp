// The level rig in content: the chosen robot's look reaches every form and the transformation
// model, and the forms carry what the transformation, firing and weapon code look for.

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "combat/Rocketbombing.h"
#include "platform/content/Prefab.h"
#include "platform/core/Assets.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/Prefs.h"
#include "player/RoboTransformControler_QVD1.h"
#include "support/TestWorld.h"
#include "world/LevelRig.h"
#include "world/RobotLook.h"

using namespace sb;

namespace {

// Gives the colour of the mesh at a path in the rig. A missing object or mesh yields -1 in the
// colour, which no ordinary colour equals, so a renamed part fails the comparison with its path in
// the message instead of crashing the test.
Vec4 colorOf(LevelRig& level, const std::string& path) {
    SceneObject* o = level.at(path);
    auto* mesh = o ? o->component<MeshRenderer>() : nullptr;
    return mesh ? mesh->color() : Vec4(-1);
}

}  // namespace

TEST(LevelRigLook, EveryFormAndTheTransformationModelWearTheChosenRobotsColours) {
    for (int robot : {0, 1, 2}) {
        // A new rig for each robot, so no colour or extra part is left over from the one before.
        LevelRig level(robot);
        ASSERT_TRUE(level.rig);
        auto* look = level.rig->component<RobotLook>();
        ASSERT_TRUE(look);
        // Both sizes are asserted because the lookups below index the tables by robot.
        ASSERT_EQ(look->bodyColors.size(), 3u);
        ASSERT_EQ(look->trimColors.size(), 3u);
        // The expected colours come from the rig's own tables: the test holds the parts to the
        // tables and leaves the choice of colours to content.
        const Vec4 body = look->bodyColors[robot];
        const Vec4 trim = look->trimColors[robot];
        for (const char* part :
             {"robot/model/body/torso", "car/body/chassis", "bike/body/frame",
              "helicopter/body/cabin", "plane/body/fuselage", "Animrobot/body/torso"})
            EXPECT_EQ(colorOf(level, part), body) << "robot " << robot << ": " << part;
        for (const char* part : {"robot/model/body/chestplate", "car/body/roof", "plane/body/wing"})
            EXPECT_EQ(colorOf(level, part), trim) << "robot " << robot << ": " << part;
        for (int i = 0; i < 3; ++i) {
            SceneObject* extra = level.at("robot/model/body/extras" + std::to_string(i));
            ASSERT_TRUE(extra);
            // Exactly one set of extras is on: for robot 1, extras0 and extras2 are off and
            // extras1 is on.
            EXPECT_EQ(extra->activeSelf(), i == robot) << "robot " << robot << ", extras " << i;
        }
    }
}

TEST(LevelRigLook, FormsAreInOrderAndCarryBothNozzles) {
    LevelRig level(0);
    ASSERT_TRUE(level.rig);
    auto* ctl = level.at("controls")->component<RoboTransformControler_QVD1>();
    ASSERT_TRUE(ctl);
    // The order matters as well as the names, since each form is looked up by its place in
    // `players`.
    const char* names[] = {"robot", "car", "bike", "helicopter", "plane"};
    ASSERT_EQ(ctl->players.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SceneObject* form = ctl->players[i].get();
        ASSERT_TRUE(form) << i;
        EXPECT_EQ(form->name(), names[i]);
        // Only the robot is out when the level starts.
        EXPECT_EQ(form->activeSelf(), i == 0) << names[i];
        // Each form needs two objects of this name: this one, found from the form itself, carries
        // the launcher, and a second is looked up from the form's first child further down.
        Transform* rocketNozzle = form->transform().find("rocketnozzle");
        ASSERT_TRUE(rocketNozzle) << names[i];
        auto* launcher = rocketNozzle->object().component<Rocketbombing>();
        ASSERT_TRUE(launcher) << names[i];
        // A launcher whose bullet was left unset in content fails here.
        EXPECT_TRUE(launcher->bullet.get()) << names[i];
        // Guards child(0) on the next line against a form without children.
        ASSERT_GT(form->transform().childCount(), 0);
        EXPECT_TRUE(form->transform().child(0)->find("rocketnozzle"))
            << names[i] << ": the weapons' muzzle point below the first child";
    }
    // The current form must be the same object as the first entry, the robot, which is the one
    // active form at the start.
    EXPECT_EQ(ctl->current_obj.get(), ctl->players[0].get());
}
