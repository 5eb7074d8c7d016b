// A failure zone ends the mission when the player enters it, and only the player.
#include <gtest/gtest.h>

#include "mission/DialogsFixture.h"
#include "mission/MissionFail_QVD1.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"

namespace {

// Drops tagged bodies through a trigger box and checks whether the failure dialog appears. Physics
// steps inside tw.seconds deliver the contact, the zone logs "col" for a player, and the dialog
// controller then shows its panel and stops time. No mission timer is added, so a countdown cannot
// end the level instead.
struct FailureZone : ::testing::Test, DialogsFixture {
    FailureZone() : DialogsFixture(false) {}

    // The DialogsFixture base is built before this member, so makeZone can already use tw.
    sb::SceneObject& zone = makeZone();

    sb::SceneObject& makeZone() {
        sb::SceneObject& z = tw.object("zone");
        z.transform().setPosition({0, 0, 0});
        z.transform().setLocalScale({4, 4, 4});
        z.add<sb::BoxCollider>().setTrigger(true);
        z.add<MissionFail_QVD1>();
        return z;
    }
    // A body dropped from above, through the zone.
    sb::SceneObject& drop(const char* name, const char* tag) {
        sb::SceneObject& o = tw.object(name);
        o.setTag(tag);
        o.transform().setPosition({0, 4, 0});
        o.add<sb::BoxCollider>();
        o.add<sb::RigidBody>();
        return o;
    }
};

TEST_F(FailureZone, PlayerEnteringShowsTheFailureDialog) {
    drop("robot", "Player");
    tw.seconds(1.5);
    EXPECT_TRUE(tw.logged("col"));
    EXPECT_TRUE(failed.activeSelf());
    EXPECT_TRUE(dialogs->diaCalled);
    EXPECT_EQ(timeScale(), 0);
}

TEST_F(FailureZone, OtherObjectsAreIgnored) {
    drop("car", "TrafficCar");
    // Moved up and aside before any step runs, since drop places both bodies at the same point.
    drop("thing", "Untagged").transform().setPosition({0.1f, 6, 0});
    tw.seconds(1.5);
    // The missing line shows that the tag is checked before anything is logged.
    EXPECT_FALSE(tw.logged("col"));
    EXPECT_FALSE(failed.activeSelf());
    EXPECT_EQ(timeScale(), 1);
}

TEST_F(FailureZone, WithoutTheDialogControllerOnlyLogs) {
    // Only the controller goes; the failed panel stays in the scene and can still be read.
    tw->destroy(*dialogs);
    tw.frame();
    drop("robot", "Player");
    tw.seconds(1.5);
    EXPECT_TRUE(tw.logged("col"));
    EXPECT_FALSE(failed.activeSelf());
}

}  // namespace
