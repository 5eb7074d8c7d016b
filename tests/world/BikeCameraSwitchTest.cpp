// The level's glue for the motorbike camera: on while the player rides the bike on the ground,
// off through transformations and flight, the follow camera standing aside for fixed views.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/Math.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "player/PlayerRig.h"
#include "world/BikeCameraSwitch.h"

namespace {

using sb::Vec3;

struct BikeRide : ::testing::Test {
    PlayerRig rig;
    BikeCamera_QVD1& bikeCam = *rig.bikeCamera;
    SmoothFollow_QVD1& follow = *rig.follow;
    sb::Camera& lens = rig.mainCamera->add<sb::Camera>();
    BikeCameraSwitch& glue = rig.mainCamera->add<BikeCameraSwitch>();
    sb::SceneObject& view = rig.tw.object("view1", rig.bike);

    void SetUp() override {
        // As in the level: the bike has a body, and the camera waits switched off.
        rig.bike->add<sb::RigidBody>().setUseGravity(false);
        // The rig's bike camera has had its first run already: it takes its views now.
        bikeCam.cameraSwitchView = {&view};
        view.transform().setLocalPosition({0, 2, -4});
        bikeCam.target = rig.bike;
        bikeCam.setEnabled(false);
        lens.fieldOfView = 50;
        rig.frame();
    }
    void transformTo(const std::string& form) {
        rig.ctl->start_transformationto_Obj(form);
        rig.seconds(5);  // both procedures are over well within this
    }
};

TEST_F(BikeRide, OnWhileRidingTheFinishedBikeOffThroughTransformationsAndFlight) {
    EXPECT_FALSE(bikeCam.enabled()) << "the robot is current";
    rig.ctl->start_transformationto_Obj("bike");
    rig.seconds(1);
    EXPECT_TRUE(rig.bikeControls->activeSelf()) << "the pads come early";
    EXPECT_FALSE(bikeCam.enabled()) << "the bike itself is not shown yet";
    rig.seconds(4);
    EXPECT_TRUE(bikeCam.enabled());
    EXPECT_TRUE(glue.ride);
    EXPECT_FLOAT_EQ(lens.fieldOfView, 60) << "the bike camera's view at standstill";

    rig.ctl->onflymode(true);
    rig.frame();
    EXPECT_FALSE(bikeCam.enabled()) << "taking off switches it off";
    EXPECT_FLOAT_EQ(lens.fieldOfView, 50) << "and the lens gets its own view back";
    rig.ctl->onflymode(false);
    rig.frame();
    EXPECT_TRUE(bikeCam.enabled()) << "landed: riding again";

    rig.ctl->start_transformationto_Obj("car");
    for (int i = 0; i < 200; ++i) {  // the bike stays in view, frozen, for 3.5 s
        rig.frame();
        ASSERT_FALSE(bikeCam.enabled()) << "frame " << i;
    }
    rig.seconds(3);
    EXPECT_FALSE(bikeCam.enabled()) << "the car is current";
    transformTo("bike");
    EXPECT_TRUE(bikeCam.enabled()) << "from a vehicle to the bike too";
}

TEST_F(BikeRide, ViewZeroIsTheFollowCameraWhereTheTransformationPutsIt) {
    transformTo("bike");
    ASSERT_TRUE(bikeCam.enabled());
    rig.bike->transform().setPosition({0, 0, 40});
    rig.seconds(6);  // the height approach is slow
    const Vec3 cam = rig.mainCamera->transform().position();
    const Vec3 bike = rig.bike->transform().position();
    EXPECT_EQ(follow.distance, 22);
    EXPECT_NEAR(std::hypot(cam.x - bike.x, cam.z - bike.z), 22, 1e-2);
    EXPECT_NEAR(cam.y - bike.y, 8, 0.05f) << "the bike camera does not drag the height about";
}

TEST_F(BikeRide, AFixedViewMakesTheFollowCameraStandAsideUntilViewZero) {
    transformTo("bike");
    bikeCam.CameraSwitch();
    rig.frame();
    EXPECT_EQ(bikeCam.Switch, 1);
    EXPECT_FALSE(follow.enabled());
    rig.seconds(1);
    EXPECT_NEAR(
        sb::math::length(rig.mainCamera->transform().position() - view.transform().position()), 0,
        1e-3)
        << "the fixed view holds; nothing drags it back";
    bikeCam.CameraSwitch();
    rig.frame();
    EXPECT_EQ(bikeCam.Switch, 0);
    EXPECT_TRUE(follow.enabled());

    bikeCam.CameraSwitch();  // a fixed view, then take-off
    rig.frame();
    rig.ctl->onflymode(true);
    rig.frame();
    EXPECT_FALSE(bikeCam.enabled());
    EXPECT_TRUE(follow.enabled()) << "flying, the follow camera follows the bike";
    rig.ctl->onflymode(false);
    rig.frame();
    EXPECT_FALSE(follow.enabled()) << "landed in the view that was chosen";
    transformTo("robot");
    EXPECT_TRUE(follow.enabled());
    EXPECT_FALSE(bikeCam.enabled());
}

}  // namespace
