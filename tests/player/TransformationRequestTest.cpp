// Which change of form a request starts: current form x requested form x level.
#include <gtest/gtest.h>

#include <string>

#include "player/PlayerRig.h"
#include "state/GlobalScripts.h"

namespace {

enum class Procedure { None, RobotToVehicle, VehicleToForm };

struct RequestCase {
    const char* current;
    const char* requested;
    int level;
    Procedure procedure;
    int sounds;      // transformation sounds that play within the next 7 s
    bool lockShown;  // the "locked" message, for 2 s
};

std::ostream& operator<<(std::ostream& os, const RequestCase& c) {
    return os << c.current << "->" << c.requested << "@" << c.level;
}

// Which procedure the set-up that ran right after the request belongs to.
Procedure procedureRun(const PlayerRig& rig, const std::string& current) {
    if (rig.hudShown()) return Procedure::None;
    if (rig.animRobot->activeSelf()) return Procedure::RobotToVehicle;
    // A vehicle stays in view, frozen, while the robot is parked where it stands.
    if (rig.form(current)->activeSelf()) return Procedure::VehicleToForm;
    return Procedure::None;
}

class RequestRules : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestRules, StartsTheRightProcedureAndSchedulesItsSounds) {
    const RequestCase& c = GetParam();
    PlayerRig rig(c.level);
    if (std::string(c.current) != "robot") rig.makeCurrent(c.current);
    rig.ctl->onflymode(true);
    rig.frame();
    rig.ctl->off_playeruptranslate();  // HUD back, still flying
    const std::string before = rig.ctl->getcurrent_objplayer()->name();

    rig.ctl->start_transformationto_Obj(c.requested);

    EXPECT_EQ(procedureRun(rig, c.current), c.procedure);
    const bool served = c.procedure != Procedure::None;
    EXPECT_EQ(RoboTransformControler_QVD1::flymode, !served) << "a served request lands first";
    EXPECT_EQ(rig.unlockMessage->activeSelf(), c.lockShown);

    rig.seconds(1.9);
    EXPECT_EQ(rig.unlockMessage->activeSelf(), c.lockShown);
    rig.seconds(0.2);
    EXPECT_FALSE(rig.unlockMessage->activeSelf());

    rig.seconds(5.0);
    EXPECT_EQ(rig.transformSoundsPlayed(), c.sounds);
    if (!served) {
        EXPECT_EQ(rig.ctl->getcurrent_objplayer()->name(), before);
        EXPECT_EQ(rig.activeForm(), rig.form(before));
    }
}

INSTANTIATE_TEST_SUITE_P(
    FormsAndLevels, RequestRules,
    ::testing::Values(
        // From the robot: every vehicle, the flying ones from the second world on.
        RequestCase{"robot", "car", 0, Procedure::RobotToVehicle, 3, false},
        RequestCase{"robot", "bike", 4, Procedure::RobotToVehicle, 3, false},
        RequestCase{"robot", "helicopter", 0, Procedure::None, 0, true},
        RequestCase{"robot", "plane", 4, Procedure::None, 0, true},
        RequestCase{"robot", "helicopter", 5, Procedure::RobotToVehicle, 3, false},
        RequestCase{"robot", "plane", 19, Procedure::RobotToVehicle, 3, false},
        RequestCase{"robot", "robot", 5, Procedure::None, 0, false},
        // From a vehicle: any other form, the robot included.
        RequestCase{"car", "robot", 0, Procedure::VehicleToForm, 1, false},
        RequestCase{"car", "bike", 4, Procedure::VehicleToForm, 1, false},
        RequestCase{"car", "helicopter", 4, Procedure::None, 0, true},
        RequestCase{"bike", "helicopter", 5, Procedure::VehicleToForm, 1, false},
        RequestCase{"helicopter", "plane", 19, Procedure::VehicleToForm, 1, false},
        RequestCase{"plane", "robot", 4, Procedure::VehicleToForm, 1, false},
        RequestCase{"car", "car", 19, Procedure::None, 0, false},
        RequestCase{"helicopter", "helicopter", 5, Procedure::None, 0, false},
        // A name that is no form is refused like the current one.
        RequestCase{"robot", "tank", 5, Procedure::None, 0, false},
        RequestCase{"bike", "", 5, Procedure::None, 0, false}));

// The sounds of robot to vehicle come at 2 s, 5 s and 6 s; vehicle to form has one at 2 s.
TEST(RequestSounds, PlayAtTheirSeconds) {
    PlayerRig rig(5);
    rig.ctl->start_transformationto_Obj("car");
    const int expected[][2] = {{110, 0}, {130, 1}, {290, 1}, {310, 2}, {350, 2}, {370, 3}};
    int frames = 0;
    for (const auto& [atFrame, count] : expected) {
        rig.tw.frames(atFrame - frames);
        frames = atFrame;
        EXPECT_EQ(rig.transformSoundsPlayed(), count) << "frame " << atFrame;
    }

    rig.ctl->start_transformationto_Obj("robot");
    rig.tw.frames(110);
    EXPECT_EQ(rig.transformSoundsPlayed(), 3);
    rig.tw.frames(20);
    EXPECT_EQ(rig.transformSoundsPlayed(), 4);
}

}  // namespace
