// The two transformation sequences, second by second: which objects show, where the new form
// stands and which way it faces, where the follow camera looks, the HUD, and a pause.
#include <gtest/gtest.h>

#include <string>

#include "platform/math/Math.h"
#include "platform/physics/RigidBody.h"
#include "player/PlayerRig.h"

namespace {

using sb::Vec3;

// Drives the transformation controller through a simulated player rig and checks the scene at
// chosen moments of each sequence. Two parameterized tests start a change, step frames to just
// before and just after each event, and compare objects, camera, stick and HUD with a table row.
// Leaving the robot shows the effects at 1 s and swaps at 2.5 s; leaving another form shows them
// at 2 s and swaps at 3.5 s. The remaining tests cover paused time, physics bodies and an empty
// effect list, relying on those same times.
constexpr float kEps = 1e-3f;

void expectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, kEps) << what;
    EXPECT_NEAR(a.y, b.y, kEps) << what;
    EXPECT_NEAR(a.z, b.z, kEps) << what;
}

// The target is compared by identity, so a different object standing at the same spot fails.
void expectCamera(const PlayerRig& rig, const sb::SceneObject* target, float distance,
                  float height) {
    EXPECT_EQ(rig.follow->target.get(), target);
    EXPECT_FLOAT_EQ(rig.follow->distance, distance);
    EXPECT_FLOAT_EQ(rig.follow->height, height);
}

// True only if no effect is hidden. With some shown and some hidden, both this and effectsHidden
// are false, so neither is the negation of the other; with an empty list both are true.
bool effectsShown(const PlayerRig& rig) {
    for (auto* e : rig.effects)
        if (!e->activeSelf()) return false;
    return true;
}
bool effectsHidden(const PlayerRig& rig) {
    for (auto* e : rig.effects)
        if (e->activeSelf()) return false;
    return true;
}

// ---- robot to vehicle

struct RobotToVehicleCase {
    const char* form;
    // Also decides whether the test expects a flying form: above 0 the joystick must show after
    // the swap.
    float rise;            // above the robot's last position
    const char* cameraOn;  // "horse" for the car form's camera point, else the form
    float distance, height;
};

class RobotToVehicle : public ::testing::TestWithParam<RobotToVehicleCase> {};

// Frame counts add up from the start of the change at 60 frames to the second: 1 + 58 = 59 is just
// under 1 s, 62 just over, 148 just under 2.5 s and 153 just over. Changing one step shifts the
// later checkpoints.
TEST_P(RobotToVehicle, Timeline) {
    const auto& c = GetParam();
    PlayerRig rig(5);
    rig.robot->transform().setPosition({3, 1, -7});
    rig.robot->transform().setEulerAngles({0, 135, 0});
    // An arbitrary marker, set before the change so that the check after the swap can tell an
    // untouched speed from a rewritten one.
    rig.stick->verticalSpeed = 17;
    sb::SceneObject* next = rig.form(c.form);
    sb::SceneObject* cameraTarget = std::string(c.cameraOn) == "horse" ? rig.horseCam : next;
    const Vec3 start(3, 1, -7);

    rig.ctl->start_transformationto_Obj(c.form);

    // The set-up: the robot gives way to its animated model; the new form waits, hidden,
    // where the robot stood and facing its way.
    EXPECT_FALSE(rig.hudShown());
    EXPECT_FALSE(rig.robot->activeSelf());
    EXPECT_FALSE(rig.joystick->activeSelf());
    EXPECT_TRUE(rig.animRobot->activeSelf());
    expectNear(rig.animRobot->transform().position(), start, "model");
    EXPECT_FALSE(next->activeSelf());
    // From the robot, the controller already reports the new form while it is still hidden. When a
    // vehicle is left, it reports the old one until the swap.
    EXPECT_EQ(rig.ctl->getcurrent_objplayer(), next);
    expectNear(next->transform().position(), start, "new form at set-up");
    EXPECT_NEAR(next->transform().eulerAngles().y, 135.0f, kEps);
    expectNear(rig.ctl->resetpositon, start, "saved position");
    expectCamera(rig, rig.transformViewPoint, 13, 4);
    EXPECT_EQ(rig.bikeControls->activeSelf(), std::string(c.form) == "bike")
        << "the motorbike's controls show at the set-up";
    // The flag must still be off in the frame of the call and on after the next one, so both sides
    // of that single frame are checked.
    EXPECT_FALSE(rig.animRobotAnimator->getBool("start"));

    rig.frame();
    EXPECT_TRUE(rig.animRobotAnimator->getBool("start")) << "one frame later";
    EXPECT_TRUE(effectsHidden(rig));

    rig.tw.frames(58);  // just short of 1 s
    EXPECT_TRUE(effectsHidden(rig));
    rig.tw.frames(3);
    ASSERT_TRUE(effectsShown(rig));
    // Eight above the start, so at y = 9 here; the other sequence puts them only two above.
    for (auto* e : rig.effects)
        expectNear(e->transform().position(), start + Vec3(0, 8, 0), "effect");
    EXPECT_FALSE(next->activeSelf());
    EXPECT_FALSE(rig.hudShown());

    rig.tw.frames(86);  // just short of 2.5 s
    EXPECT_FALSE(next->activeSelf());
    EXPECT_TRUE(rig.animRobot->activeSelf());
    rig.tw.frames(5);
    EXPECT_EQ(rig.activeForm(), next);
    EXPECT_FALSE(rig.animRobot->activeSelf());
    EXPECT_FALSE(rig.animRobotAnimator->getBool("start"));
    EXPECT_TRUE(effectsHidden(rig));
    // The rise is added to the robot's height: the helicopter appears at y = 1 + 24 = 25, while
    // the car stays at y = 1.
    expectNear(next->transform().position(), start + Vec3(0, c.rise, 0), "new form");
    EXPECT_NEAR(next->transform().eulerAngles().y, 135.0f, kEps);
    expectCamera(rig, cameraTarget, c.distance, c.height);
    EXPECT_TRUE(rig.hudShown());
    EXPECT_EQ(rig.minimap->target.get(), next);
    EXPECT_EQ(rig.compass->headingObject.get(), next);

    const bool flying = c.rise > 0;
    EXPECT_EQ(rig.joystick->activeSelf(), flying);
    if (flying) {
        EXPECT_EQ(rig.stick->verticalAction, sb::JoystickAction::TranslateLocal);
        EXPECT_EQ(rig.stick->verticalAxis, sb::JoystickAxis::Z);
        EXPECT_FLOAT_EQ(rig.stick->verticalSpeed, 17) << "left as it was";
    }
    EXPECT_EQ(rig.carControls->activeSelf(), std::string(c.form) == "car");
    EXPECT_EQ(rig.bikeDrive->playerControl, std::string(c.form) == "bike");
}

INSTANTIATE_TEST_SUITE_P(Forms, RobotToVehicle,
                         ::testing::Values(RobotToVehicleCase{"car", 0, "horse", 9.7f, 3.9f},
                                           RobotToVehicleCase{"bike", 0, "form", 22, 8},
                                           RobotToVehicleCase{"helicopter", 24, "form", 38.23f,
                                                              7.28f},
                                           RobotToVehicleCase{"plane", 34, "form", 15, 5}));

// ---- vehicle to form

struct VehicleToFormCase {
    const char* from;
    const char* to;
    float rise;
    const char* cameraOn;  // "horse", "robotcam" or the new form
    float distance, height;
    // When above 0, also the vertical speed the stick must have after the swap.
    float stickSpeed;  // 0: the stick is not shown
};

class VehicleToForm : public ::testing::TestWithParam<VehicleToFormCase> {};

// Each event falls one second later than when leaving the robot: 118 and 122 frames bracket 2 s,
// 208 and 213 bracket 3.5 s.
TEST_P(VehicleToForm, Timeline) {
    const auto& c = GetParam();
    PlayerRig rig(5);
    rig.makeCurrent(c.from);
    sb::SceneObject* old = rig.form(c.from);
    sb::SceneObject* next = rig.form(c.to);
    old->transform().setPosition({-4, 6, 12});
    old->transform().setEulerAngles({0, 200, 0});
    const Vec3 start(-4, 6, 12);
    rig.stick->verticalSpeed = 17;
    const std::string cam = c.cameraOn;
    sb::SceneObject* cameraTarget = cam == "horse"      ? rig.horseCam
                                    : cam == "robotcam" ? rig.robotCamPoint
                                                        : next;
    // Starts with the two cameras the opposite way round from what the set-up must leave, so the
    // checks below prove that it switches them.
    rig.bikeCamera->setEnabled(true);
    rig.follow->setEnabled(false);

    rig.ctl->start_transformationto_Obj(c.to);

    // The set-up: the vehicle stays in view, frozen; the robot is parked where it stands.
    EXPECT_FALSE(rig.hudShown());
    EXPECT_TRUE(old->activeSelf());
    EXPECT_FALSE(rig.joystick->activeSelf());
    EXPECT_FALSE(rig.carControls->activeSelf());
    EXPECT_FALSE(rig.bikeControls->activeSelf());
    EXPECT_TRUE(rig.follow->enabled());
    EXPECT_FALSE(rig.bikeCamera->enabled());
    expectCamera(rig, rig.transformViewPoint, 13, 4);
    if (old != rig.robot) expectNear(rig.robot->transform().position(), start, "robot parked");
    EXPECT_EQ(rig.ctl->getcurrent_objplayer(), old);

    rig.tw.frames(118);  // just short of 2 s
    EXPECT_TRUE(effectsHidden(rig));
    rig.tw.frames(4);
    ASSERT_TRUE(effectsShown(rig));
    for (auto* e : rig.effects)
        expectNear(e->transform().position(), start + Vec3(0, 2, 0), "effect");
    EXPECT_TRUE(old->activeSelf());
    EXPECT_FALSE(rig.hudShown());

    rig.tw.frames(86);  // just short of 3.5 s
    EXPECT_TRUE(old->activeSelf());
    EXPECT_FALSE(next->activeSelf());
    rig.tw.frames(5);
    // Swapped in one frame: the old form hidden as the new one shows.
    EXPECT_EQ(rig.activeForm(), next);
    EXPECT_EQ(rig.ctl->getcurrent_objplayer(), next);
    EXPECT_TRUE(effectsHidden(rig));
    expectNear(next->transform().position(), start + Vec3(0, c.rise, 0), "new form");
    EXPECT_NEAR(next->transform().eulerAngles().y, 200.0f, kEps);
    expectCamera(rig, cameraTarget, c.distance, c.height);
    EXPECT_TRUE(rig.hudShown());
    EXPECT_EQ(rig.minimap->target.get(), next);
    EXPECT_EQ(rig.joystick->activeSelf(), c.stickSpeed > 0);
    if (c.stickSpeed > 0) {
        EXPECT_FLOAT_EQ(rig.stick->verticalSpeed, c.stickSpeed);
        EXPECT_EQ(rig.stick->verticalAction, sb::JoystickAction::TranslateLocal);
        EXPECT_EQ(rig.stick->verticalAxis, sb::JoystickAxis::Z);
    } else {
        // A form without the stick must leave the speed alone, so the marker value survives.
        EXPECT_FLOAT_EQ(rig.stick->verticalSpeed, 17);
    }
    EXPECT_EQ(rig.carControls->activeSelf(), std::string(c.to) == "car");
    EXPECT_EQ(rig.bikeControls->activeSelf(), std::string(c.to) == "bike");
    if (std::string(c.to) == "bike") {
        EXPECT_TRUE(rig.bikeDrive->playerControl);
    }
}

// The camera framing depends on the form being left as well as the new one: the helicopter is seen
// from 41.12 and 8 here, but from 38.23 and 7.28 when the robot becomes it.
INSTANTIATE_TEST_SUITE_P(
    Forms, VehicleToForm,
    ::testing::Values(VehicleToFormCase{"car", "helicopter", 24, "form", 41.12f, 8, 30},
                      VehicleToFormCase{"helicopter", "car", 0, "horse", 13, 4, 0},
                      VehicleToFormCase{"car", "robot", 2, "robotcam", 41.12f, 7, 10},
                      VehicleToFormCase{"helicopter", "plane", 34, "form", 15, 5, 50},
                      VehicleToFormCase{"plane", "bike", 0, "form", 22, 8, 0}));

// ---- a pause holds a transformation where it is

TEST(TransformationPause, HoldsBothSequencesWhereTheyAre) {
    PlayerRig rig(5);
    rig.ctl->start_transformationto_Obj("helicopter");
    rig.tw.frames(70);  // effects shown, swap pending
    ASSERT_TRUE(effectsShown(rig));
    rig.tw->setTimeScale(0);
    // Far longer than the roughly 1.33 s left until the swap, so a wait that ignored the time
    // scale would have finished here.
    rig.seconds(10);
    EXPECT_TRUE(effectsShown(rig));
    EXPECT_TRUE(rig.animRobot->activeSelf());
    EXPECT_FALSE(rig.helicopter->activeSelf());
    EXPECT_FALSE(rig.hudShown());
    rig.tw->setTimeScale(1);
    // Covers the remaining 1.33 s with some margin, but would fall short if the pause had
    // restarted the wait.
    rig.seconds(1.6);
    EXPECT_EQ(rig.activeForm(), rig.helicopter);
    EXPECT_TRUE(rig.hudShown());

    rig.ctl->start_transformationto_Obj("robot");
    // Pauses in the first wait this time, before the effects; 1.1 s more then passes the 2 s mark.
    rig.seconds(1.0);
    rig.tw->setTimeScale(0);
    rig.seconds(10);
    EXPECT_TRUE(effectsHidden(rig));
    EXPECT_TRUE(rig.helicopter->activeSelf());
    rig.tw->setTimeScale(1);
    rig.seconds(1.1);
    EXPECT_TRUE(effectsShown(rig));
    rig.seconds(1.6);
    EXPECT_EQ(rig.activeForm(), rig.robot);
}

// The vehicle being left hangs frozen in place until it is hidden; the new form is freed.
TEST(TransformationBodies, TheLeftVehicleFreezesAndTheNewFormIsFreed) {
    PlayerRig rig(5);
    rig.makeCurrent("car");
    rig.car->transform().setPosition({0, 10, 0});
    auto& carBody = rig.car->add<sb::RigidBody>();
    auto& heliBody = rig.helicopter->add<sb::RigidBody>();
    // Made kinematic beforehand, so that finding it free after the swap shows the sequence
    // released it.
    heliBody.setKinematic(true);
    rig.frame();

    rig.ctl->start_transformationto_Obj("helicopter");
    EXPECT_TRUE(carBody.isKinematic());
    // Read after the change begins, since the frame stepped above may already have moved the car.
    const float y = rig.car->transform().position().y;
    rig.seconds(3.3);
    EXPECT_TRUE(rig.car->activeSelf());
    EXPECT_NEAR(rig.car->transform().position().y, y, 1e-4) << "frozen, not falling";
    rig.seconds(0.3);
    EXPECT_FALSE(rig.car->activeSelf());
    EXPECT_FALSE(heliBody.isKinematic());

    // Returns to the robot first so that the next change runs the shorter sequence, where 2.6 s is
    // enough to pass the swap.
    rig.ctl->start_transformationto_Obj("robot");
    rig.seconds(3.6);
    auto& planeBody = rig.plane->add<sb::RigidBody>();
    planeBody.setKinematic(true);
    rig.ctl->start_transformationto_Obj("plane");
    rig.seconds(2.6);
    EXPECT_EQ(rig.activeForm(), rig.plane);
    EXPECT_FALSE(planeBody.isKinematic());
}

// With no effects the sequences keep their waits.
TEST(TransformationEffects, EmptyListKeepsTheTimeline) {
    PlayerRig rig(5);
    // Empties the controller's own list, leaving the effect steps nothing to act on; the swap must
    // still fall between 146 and 152 frames, around 2.5 s.
    rig.ctl->transformeffects.clear();
    rig.ctl->start_transformationto_Obj("car");
    rig.tw.frames(146);
    EXPECT_FALSE(rig.car->activeSelf());
    rig.tw.frames(6);
    EXPECT_EQ(rig.activeForm(), rig.car);
}

}  // namespace
