// A form the game does not have, added the way a new form is added: a row in the form table
// and a scene object with a placeholder model at the row's slot. The transformation
// controller, the flight controllers and the rig take it from the row alone: into it from the
// robot and from a vehicle, flying it, landing it, and out of it again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/MeshRenderer.h"
#include "player/Carflycontroler.h"
#include "player/FlightController.h"
#include "player/FormTable.h"
#include "player/PlaneControler.h"
#include "player/PlayerRig.h"
#include "support/SixthForm.h"

namespace {

using sb::Vec3;

constexpr float kEps = 1e-3f;

void expectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, kEps) << what;
    EXPECT_NEAR(a.y, b.y, kEps) << what;
    EXPECT_NEAR(a.z, b.z, kEps) << what;
}

using sb::test::jetRow;
using sb::test::withSixth;

FormRow vanRow() {
    return FormRow{
        .name = "van",
        .slot = 5,
        .kind = FormKind::Car,
        .fromRobot = {.camera = {CameraOn::CarCamera, 11.0f, 4.5f}},
        .fromVehicle = {.camera = {CameraOn::CarCamera, 14.0f, 5.5f}},
        .takeOff = {CameraOn::CarCamera, 31.0f, 7.0f},
        .landing = {CameraOn::CarCamera, 6.5f, 2.75f},
        .flight = "Carflycontroler",
        .icon = "sprites/icon_car.png",
    };
}

// The sixth form's placeholder model, as its assets would give it one.
sb::SceneObject& addPlaceholderModel(PlayerRig& rig, sb::SceneObject& form) {
    sb::SceneObject& model = rig.tw.object("model", &form);
    model.add<sb::MeshRenderer>().mesh = sb::PrimitiveMesh::Cube;
    return model;
}

void expectCamera(const PlayerRig& rig, const sb::SceneObject* target, const FormCamera& c) {
    EXPECT_EQ(rig.follow->target.get(), target);
    EXPECT_FLOAT_EQ(rig.follow->distance, c.distance);
    EXPECT_FLOAT_EQ(rig.follow->height, c.height);
}

// Robot to vehicle and vehicle to form both end within 3.5 s of the request.
void transformTo(PlayerRig& rig, const std::string& name) {
    rig.ctl->start_transformationto_Obj(name);
    rig.seconds(3.7);
    ASSERT_EQ(rig.activeForm(), rig.form(name)) << name;
    ASSERT_TRUE(rig.hudShown());
}

}  // namespace

TEST(SixthForm, AFlyingFormFromItsRowAloneTransformsFliesAndLands) {
    const FormTable table = withSixth(jetRow());
    const FormRow& row = *table.find("jet");
    PlayerRig rig(5, &table, {"jet"});
    sb::SceneObject* jet = rig.form("jet");
    ASSERT_TRUE(jet);
    ASSERT_EQ(rig.ctl->players.size(), 6u);
    EXPECT_EQ(rig.ctl->players[5].get(), jet);
    EXPECT_TRUE(jet->component<PlaneControler>()) << "the flight controller its row names";
    addPlaceholderModel(rig, *jet);
    rig.robot->transform().setPosition({3, 1, -7});
    rig.stick->verticalSpeed = 17;

    // Out of the robot.
    transformTo(rig, "jet");
    expectNear(jet->transform().position(), Vec3(3, 1 + row.fromRobot.rise, -7), "from robot");
    expectCamera(rig, jet, row.fromRobot.camera);
    EXPECT_TRUE(rig.joystick->activeSelf());
    EXPECT_EQ(rig.stick->verticalAxis, sb::JoystickAxis::Z);
    EXPECT_FLOAT_EQ(rig.stick->verticalSpeed, 17) << "out of the robot the speed is kept";
    EXPECT_EQ(rig.minimap->target.get(), jet);

    // Flying: the plane's steps, since the row names the plane's flight controller.
    jet->transform().setEulerAngles({0, 0, 0});
    const Vec3 before = jet->transform().position();
    rig.ctl->onflymode(true);
    EXPECT_TRUE(PlaneControler::plane_trans_check);
    EXPECT_TRUE(PlaneControler::plane_trans_up_check);
    rig.frame();
    const FlightClass& plane = *FlightController::find("PlaneControler");
    expectNear(jet->transform().position(), before + Vec3(0, plane.climbStep, plane.forwardStep),
               "one frame of flight");
    rig.seconds(2.1);
    EXPECT_FALSE(PlaneControler::plane_trans_up_check) << "the climb ends after 2 s";
    EXPECT_TRUE(PlaneControler::plane_trans_check);
    EXPECT_EQ(rig.stick->verticalAxis, sb::JoystickAxis::Y);
    rig.ctl->onflymode(false);
    EXPECT_FALSE(RoboTransformControler_QVD1::flymode);
    EXPECT_FALSE(PlaneControler::plane_trans_check);
    EXPECT_EQ(rig.stick->verticalAxis, sb::JoystickAxis::Z) << "landed on the stick";
    EXPECT_TRUE(rig.joystick->activeSelf());

    // Out of it into a vehicle, and back into it from the vehicle.
    const Vec3 left = jet->transform().position();
    transformTo(rig, "car");
    expectNear(rig.car->transform().position(), left, "the car where the jet was");
    EXPECT_FALSE(jet->activeSelf());
    rig.car->transform().setPosition({-4, 0, 9});
    transformTo(rig, "jet");
    expectNear(jet->transform().position(), Vec3(-4, row.fromVehicle.rise, 9), "from vehicle");
    expectCamera(rig, jet, row.fromVehicle.camera);
    EXPECT_FLOAT_EQ(rig.stick->verticalSpeed, *row.fromVehicle.stickSpeed);

    // And back to the robot.
    jet->transform().setPosition({5, 50, 5});
    transformTo(rig, "robot");
    expectNear(rig.robot->transform().position(), Vec3(5, 52, 5), "the robot under the jet");
    EXPECT_FALSE(jet->activeSelf());
}

TEST(SixthForm, AFlyingFormIsLockedInTheFirstWorldLikeTheOthers) {
    const FormTable table = withSixth(jetRow());
    PlayerRig rig(4, &table, {"jet"});
    rig.ctl->start_transformationto_Obj("jet");
    EXPECT_TRUE(rig.unlockMessage->activeSelf());
    rig.seconds(4);
    EXPECT_EQ(rig.activeForm(), rig.robot);
}

TEST(SixthForm, ACarLikeFormComesOnTheCarControlsFliesAndLands) {
    const FormTable table = withSixth(vanRow());
    const FormRow& row = *table.find("van");
    PlayerRig rig(0, &table, {"van"});
    sb::SceneObject* van = rig.form("van");
    ASSERT_TRUE(van);
    auto& drive = van->add<sb::CarController>();
    addPlaceholderModel(rig, *van);
    rig.seconds(1.1);  // past the start's hiding of the car controls
    EXPECT_FALSE(rig.carControls->activeSelf());

    transformTo(rig, "van");
    expectCamera(rig, rig.horseCam, row.fromRobot.camera);
    EXPECT_TRUE(rig.carControls->activeSelf());
    EXPECT_FALSE(rig.joystick->activeSelf());

    rig.ctl->onflymode(true);
    EXPECT_TRUE(Carflycontroler::car_trans_check);
    EXPECT_FALSE(drive.enabled()) << "its car physics controller is off in the air";
    EXPECT_FALSE(rig.carControls->activeSelf());
    expectCamera(rig, rig.horseCam, row.takeOff);
    rig.seconds(1);
    rig.ctl->onflymode(false);
    EXPECT_TRUE(drive.enabled());
    EXPECT_TRUE(rig.carControls->activeSelf());
    EXPECT_FALSE(rig.joystick->activeSelf());
    expectCamera(rig, rig.horseCam, row.landing);

    transformTo(rig, "bike");
    transformTo(rig, "van");
    expectCamera(rig, rig.horseCam, row.fromVehicle.camera);
    transformTo(rig, "robot");
    EXPECT_FALSE(van->activeSelf());
}
