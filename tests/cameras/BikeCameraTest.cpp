// The motorbike camera: dashboard values, view cycling, follow placement, riding controls.
#include <gtest/gtest.h>

#include "cameras/BikeCamera_QVD1.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"
#include "platform/packages/vehicles/MotorbikeController.h"
#include "platform/packages/vehicles/PoliceLights.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

namespace {

using sb::Vec3;
using sb::Vec4;
namespace math = sb::math;

// In an automatic box the speed decides: above 1 the gear shows, otherwise N. In a manual box the
// neutral flag decides and speed plays no part. In both, gear 0 reads R in red, while -1 is
// printed as a plain green number.
TEST(BikeDashboard, GearLabel) {
    const Vec4 green{0, 1, 0, 1}, red{1, 0, 0, 1}, white{1, 1, 1, 1};
    struct Case {
        bool automatic;
        int gear;
        float speed;
        bool neutral;
        const char* text;
        Vec4 color;
    };
    const Case cases[] = {
        {true, 2, 40, false, "2", green},
        {true, 2, 0.5f, false, "N", white},  // too slow to count as driving
        {true, 0, 5, false, "R", red},       // moving in gear 0: reversing
        {true, 0, 0, true, "N", white},
        {true, 3, 1, false, "N", white},  // 1 is not above 1
        {false, 3, 0, true, "N", white},  // neutral wins in a manual box
        {false, 4, 0, false, "4", green},
        {false, 0, 30, false, "R", red},
        {false, -1, 3, false, "-1", green},
    };
    for (const Case& c : cases) {
        // Adds the row's inputs to a failure message, as both checks share the same lines for all
        // rows.
        SCOPED_TRACE(testing::Message() << c.automatic << " " << c.gear << " " << c.speed);
        const auto label = BikeCamera_QVD1::gearLabel(c.automatic, c.gear, c.speed, c.neutral);
        EXPECT_EQ(label.text, c.text);
        EXPECT_EQ(label.color, c.color);
    }
}

TEST(BikeDashboard, NeedleAndFieldOfView) {
    // Needle: revolutions / 20 - 175 in [-180, 90]; the needle turns by minus that.
    EXPECT_FLOAT_EQ(BikeCamera_QVD1::needleAngle(0), -175);
    // 5300 / 20 - 175 = 90 meets the upper limit exactly; 9000 would give 275 and is held at 90.
    EXPECT_FLOAT_EQ(BikeCamera_QVD1::needleAngle(5300), 90);
    EXPECT_FLOAT_EQ(BikeCamera_QVD1::needleAngle(9000), 90);
    // -500 / 20 - 175 = -200, held at the lower limit of -180.
    EXPECT_FLOAT_EQ(BikeCamera_QVD1::needleAngle(-500), -180);
    EXPECT_FLOAT_EQ(BikeCamera_QVD1::needleAngle(2000), -75);
    // Field of view: speed / 10 + 60 in [60, 90].
    EXPECT_FLOAT_EQ(BikeCamera_QVD1::fieldOfView(0), 60);
    // 150 / 10 + 60 = 75 lies inside the range; 300 reaches the limit of 90 exactly, and 1000
    // would give 160 without it.
    EXPECT_FLOAT_EQ(BikeCamera_QVD1::fieldOfView(150), 75);
    EXPECT_FLOAT_EQ(BikeCamera_QVD1::fieldOfView(300), 90);
    EXPECT_FLOAT_EQ(BikeCamera_QVD1::fieldOfView(1000), 90);
}

// Members are built in the order written, so the world must stay first: the initialisers below it
// create their objects through it. Googletest makes a new fixture for each test, so no view, gear
// or switch state carries over.
struct BikeFixture : ::testing::Test {
    sb::test::TestWorld tw;
    sb::SceneObject& bikeObj = tw.object("bike");
    sb::MotorbikeController& bike = bikeObj.add<sb::MotorbikeController>();
    sb::SceneObject& rider = tw.object("rider", &bikeObj);
    sb::SceneObject& view1 = tw.object("view1");
    sb::SceneObject& view2 = tw.object("view2");
    sb::SceneObject& view3 = tw.object("view3");
    sb::SceneObject& camObj = tw.object("Main Camera");
    // Null until SetUp adds the camera, which happens after the bike has its views and rider.
    BikeCamera_QVD1* cam = nullptr;

    void SetUp() override {
        // The test plays the bike: its controller stays off so the values set here hold.
        bike.setEnabled(false);
        bike.cameraViews = {&view1, &view2, &view3};
        bike.rider = &rider;
        // A position and heading away from the defaults, so that a camera which takes over this
        // view can be told from one that stayed put.
        view1.transform().setPosition({3, 2, 1});
        view1.transform().setEulerAngles({0, 90, 0});
        cam = &camObj.add<BikeCamera_QVD1>();
        // The target is the one thing the camera is given; its views, rider and controller have to
        // come from the bike.
        cam->target = &bikeObj;
    }
};

TEST_F(BikeFixture, TakesViewsRiderAndControllerFromTheBike) {
    // One frame is enough for the camera to fill its own fields from the target. Other tests run
    // it first for the same reason, before they switch views or send controls.
    tw.frame();
    EXPECT_EQ(cam->bikeScript.get(), &bike);
    EXPECT_EQ(cam->BikerMan.get(), &rider);
    // An assertion rather than an expectation, because the next line would index past the end of a
    // shorter list.
    ASSERT_EQ(cam->cameraSwitchView.size(), 3u);
    EXPECT_EQ(cam->cameraSwitchView[2].get(), &view3);
}

// Switch 0 is the follow mode and 1 to 3 pick entries 0 to 2 of the view list. Stepping on from
// the last view wraps to 0, and the fifth call shows that the cycle starts again.
TEST_F(BikeFixture, ThreeFixedViewsAndTheFourthSwitchReturnsToFollow) {
    tw.frame();
    for (int expected : {1, 2, 3, 0, 1}) {
        cam->CameraSwitch();
        EXPECT_EQ(cam->Switch, expected);
    }
}

// Position and rotation behave differently: the position is taken over whole within one frame, so
// it compares exactly, while the rotation is still more than 1 degree off then and needs time to
// close in.
TEST_F(BikeFixture, FixedViewTakesItsPositionAndTurnsTowardsItsRotation) {
    tw.frame();
    cam->CameraSwitch();
    tw.frame();
    EXPECT_EQ(camObj.transform().position(), Vec3(3, 2, 1));
    const float firstGap =
        math::angleBetween(camObj.transform().rotation(), view1.transform().rotation());
    EXPECT_GT(firstGap, 1.0f);
    tw.seconds(3);
    EXPECT_LT(math::angleBetween(camObj.transform().rotation(), view1.transform().rotation()),
              0.5f);
}

TEST_F(BikeFixture, AViewThatIsGoneLeavesTheCameraWhereItIs) {
    tw.frame();
    cam->CameraSwitch();
    cam->CameraSwitch();  // view 2
    tw.frame();
    const Vec3 atView2 = camObj.transform().position();
    // The first way to lose a view: its object is destroyed while the list still has an entry for
    // it. The camera must keep its last position and stay in this mode.
    tw->destroy(view2);
    tw.frames(3);
    EXPECT_EQ(camObj.transform().position(), atView2);
    // The second way: Switch is still 2 but the list now has one entry, so the lookup must check
    // the list's size and not just whether the entry is alive.
    cam->cameraSwitchView.resize(1);  // view 2 no longer in the list at all
    tw.frames(3);
    EXPECT_EQ(camObj.transform().position(), atView2);
    cam->CameraSwitch();  // past the shorter list: back to follow
    EXPECT_EQ(cam->Switch, 0);
}

TEST_F(BikeFixture, FollowSitsBehindAndAboveThePivotAtTheViewDistance) {
    bikeObj.transform().setPosition({0, 0, 10});
    tw.seconds(4);  // the damped turn settles
    // The pivot is 1 above the bike. With a distance of 5 and a pitch of 20 degrees the camera
    // ends about 5 * sin 20 = 1.71 above it and 5 * cos 20 = 4.70 behind, near (0, 2.71, 5.30).
    const Vec3 pivot(0, 1, 10);
    const Vec3 camPos = camObj.transform().position();
    EXPECT_NEAR(math::length(camPos - pivot), 5, 1e-3);
    // Pitched down by Angle, behind the bike.
    EXPECT_NEAR(camObj.transform().eulerAngles().x, 20, 0.1);
    EXPECT_LT(camPos.z, 10);
    EXPECT_GT(camPos.y, 1);
    EXPECT_NEAR(camPos.x, 0, 1e-3);
}

TEST_F(BikeFixture, CrashKeepsThePositionAndLooksAtTheRider) {
    tw.seconds(1);
    const Vec3 pos = camObj.transform().position();
    bike.crash = true;
    rider.transform().setPosition({8, 0, 0});
    tw.frame();
    // Compared exactly: after a crash not even a small damped step may move the camera, only its
    // rotation changes.
    EXPECT_EQ(camObj.transform().position(), pos);
    const Vec3 toRider = math::normalizeOrZero(rider.transform().position() - pos);
    // A dot product above 0.9999 means less than about 0.8 degrees off, already after a single
    // frame, so the look at the rider is not eased in.
    EXPECT_GT(glm::dot(camObj.transform().forward(), toRider), 0.9999f);
}

TEST_F(BikeFixture, DashboardShowsTheBikesValues) {
    auto& needle = tw.object("needle").add<sb::Image>();
    auto& bar = tw.object("bar").add<sb::Image>();
    auto& speedText = tw.object("speed").add<sb::Text>();
    auto& gearText = tw.object("gear").add<sb::Text>();
    // The order matters, as the entries are told apart by position: needle, shift bar, speed text,
    // gear text.
    cam->BikeUI = {&needle, &bar, &speedText, &gearText};
    bike.automaticGear = false;
    bike.NeutralGear = false;
    bike.currentGear = 3;
    bike.speed = 87.9f;
    bike.motorRPM = 5300;
    bike.shiftPower = 40;
    tw.frame();
    EXPECT_EQ(cam->gearst, 3);
    // The fraction is cut off, not rounded: 87.9 reads 87.
    EXPECT_EQ(speedText.text, "87");
    EXPECT_EQ(gearText.text, "3");
    EXPECT_EQ(gearText.color, Vec4(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(cam->thisAngle, 90);
    // thisAngle is 90 and the needle turns by minus that; Euler angles read back in the range 0 to
    // 360, hence 270.
    EXPECT_NEAR(needle.transform().eulerAngles().z, 270, 1e-3);  // -90
    // The bar's width is a hundredth of shiftPower: 40 gives 0.4.
    EXPECT_NEAR(bar.transform().localScale().x, 0.4f, 1e-6);

    bike.motorRPM = 0;
    bike.NeutralGear = true;
    tw.frame();
    // No revolutions give 0 / 20 - 175 = -175, so the needle stands at +175.
    EXPECT_NEAR(needle.transform().eulerAngles().z, 175, 1e-3);
    EXPECT_EQ(gearText.text, "N");
    EXPECT_EQ(gearText.color, Vec4(1, 1, 1, 1));

    // The bike's own automatic gearbox: in gear 2 but barely rolling reads neutral, in white.
    bike.automaticGear = true;
    bike.NeutralGear = false;
    bike.currentGear = 2;
    bike.speed = 0.5f;
    tw.frame();
    EXPECT_EQ(speedText.text, "0");
    EXPECT_EQ(gearText.text, "N");
    EXPECT_EQ(gearText.color, Vec4(1, 1, 1, 1));
    // Above the limit of 1 the gear number and its green return on the next frame, with no change
    // to the gear itself.
    bike.speed = 12;
    tw.frame();
    EXPECT_EQ(gearText.text, "2");
    EXPECT_EQ(gearText.color, Vec4(0, 1, 0, 1));
}

TEST_F(BikeFixture, RidingControlsReachTheBike) {
    tw.frame();
    cam->BikeAccelForward(0.7f);
    cam->BikeAccelBack(0.2f);
    cam->BikeSteer(-0.5f);
    cam->BikeHandBrake(true);
    cam->BikeShift(true);
    // Checked without a frame in between: each call writes straight to the bike's controller.
    EXPECT_FLOAT_EQ(bike.accelFwd, 0.7f);
    EXPECT_FLOAT_EQ(bike.accelBack, 0.2f);
    EXPECT_FLOAT_EQ(bike.steer, -0.5f);
    EXPECT_TRUE(bike.brake);
    EXPECT_TRUE(bike.shift);
}

TEST_F(BikeFixture, PoliceLightsToggleOnlyWhenTheBikeHasThem) {
    tw.frame();
    cam->PoliceLightSwitch();
    // Without the lights component the toggle must not flip either, or the camera's value and the
    // lights would be out of step once lights are added.
    EXPECT_EQ(cam->PLValue, 0);
    auto& lights = bikeObj.add<sb::PoliceLights>();
    cam->PoliceLightSwitch();
    EXPECT_EQ(cam->PLValue, 1);
    EXPECT_TRUE(lights.active);
    cam->PoliceLightSwitch();
    EXPECT_EQ(cam->PLValue, 0);
    EXPECT_FALSE(lights.active);
}

// Every public control has to tolerate a missing target, as the camera then has no bike to pass
// anything on to.
TEST(BikeCamera, WithoutATargetNothingMovesAndControlsAreIgnored) {
    sb::test::TestWorld tw;
    auto& camObj = tw.object("cam");
    camObj.transform().setPosition({1, 1, 1});
    auto& cam = camObj.add<BikeCamera_QVD1>();
    tw.frames(3);
    cam.BikeAccelForward(1);
    cam.PoliceLightSwitch();
    cam.CameraSwitch();  // no views: straight back to follow
    EXPECT_EQ(cam.Switch, 0);
    EXPECT_EQ(camObj.transform().position(), Vec3(1, 1, 1));
    EXPECT_FLOAT_EQ(cam.smooth, 0.3f);
    // The starting value, left alone: a dashboard worked out from 0 revolutions would have set
    // -175.
    EXPECT_FLOAT_EQ(cam.thisAngle, -150);
    EXPECT_FLOAT_EQ(cam.Angle, 20);
}

}  // namespace
