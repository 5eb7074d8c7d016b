// What content and automation reach by name: the fields and operations of the player classes,
// and a request and the class-wide state driven through them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Reflection.h"
#include "player/Carflycontroler.h"
#include "player/PlayerRig.h"
#include "player/Roboflycontroler.h"

namespace {

// One class and the names looked up on it. Lookup is by exact string, so the spellings here must
// match the registered ones letter for letter, and renaming a member in the registration breaks
// this test.
struct Names {
    const char* type;
    std::vector<const char*> fields;
    std::vector<const char*> ops;
};

TEST(PlayerReflection, EveryNamedFieldAndOperationIsRegistered) {
    // The check runs one way: a name listed here must be registered, but a registered name absent
    // from the table goes unnoticed. A new field or operation that others reach by name needs its
    // own entry. An empty list just means nothing is checked.
    const Names table[] = {
        {"RoboTransformControler_QVD1",
         {"instance",
          "Animrobot",
          "Mapplayer",
          "UnlockHeliplane_text",
          "HourseCamPosition",
          "players",
          "playercams",
          "playercanvas",
          "transformeffects",
          "flyuibtns",
          "p_joystick",
          "current_obj",
          "flymode",
          "carshitcount",
          "resetpositon",
          "resetrotation",
          "TotalCarstext",
          "leveltext",
          "totalstatementtext",
          "totalcarhit",
          "audio",
          "transformsound",
          "istouched"},
         {"start_transformationto_Obj", "transform_robotoobj", "transform_objto_obj",
          "starttransformation", "starttransformation2", "onflymode", "off_playeruptranslate",
          "off_playertranslate", "off_alltranslate", "onfire", "onfirewithweaponsystem",
          "updatecarhittext", "levelselection", "settext", "on_down", "on_up", "playtransformsound",
          "off_heliplanetext", "offplayerrcccanvas"}},
        {"Tranformationplayer", {"anim"}, {"play_transformation", "off_transformation"}},
        {"Transformback_Tire", {"bikeScript"}, {}},
        {"Roboflycontroler", {"car_trans_check", "car_trans_up_check"}, {}},
        {"Carflycontroler", {"car_trans_check", "car_trans_up_check"}, {}},
        {"BikeflyContrloler", {"bike_trans_check", "bike_trans_up_check"}, {}},
        {"Helicoptercontroler", {"heli_trans_check", "heli_trans_up_check"}, {}},
        {"PlaneControler", {"plane_trans_check", "plane_trans_up_check"}, {}},
        {"JoyStickHandler", {"anim", "footstepsound", "audio", "soundcheck"}, {}},
        {"LeopardJoyStick", {"anim", "charac", "footstepsound", "audio", "soundcheck"}, {}},
    };
    for (const auto& t : table) {
        const sb::TypeInfo* info = sb::TypeRegistry::get().find(t.type);
        // A missing type ends the test, because info is dereferenced below. Missing fields and
        // operations merely count as failures, so one run reports all that are absent from the
        // types it reaches.
        ASSERT_NE(info, nullptr) << t.type;
        for (const char* f : t.fields)
            EXPECT_NE(info->field(f), nullptr) << t.type << "." << f;
        for (const char* o : t.ops)
            EXPECT_NE(info->op(o), nullptr) << t.type << "." << o;
    }
}

// The robot's and the car form's classes share field names but not flags.
TEST(PlayerReflection, SameNamedFlagsBelongToTheirOwnClass) {
    // The flags are static, so the registry takes a null owner when reading or writing them.
    // Setting the robot's flag by name must change the robot class's variable and leave the car's
    // false, both in C++ and when read back by name.
    PlayerRig rig(5);
    const auto* robotType = sb::TypeRegistry::get().find("Roboflycontroler");
    const auto* carType = sb::TypeRegistry::get().find("Carflycontroler");
    ASSERT_EQ(robotType->field("car_trans_check")->assign(nullptr, sb::Value(true)), "");
    EXPECT_TRUE(Roboflycontroler::car_trans_check);
    EXPECT_FALSE(Carflycontroler::car_trans_check);
    const sb::Value carFlag = carType->field("car_trans_check")->get(nullptr);
    // The type is asserted first because the next line dereferences the result of as<bool>().
    ASSERT_TRUE(carFlag.is<bool>());
    EXPECT_FALSE(*carFlag.as<bool>());
}

TEST(PlayerReflection, ARequestAndTheCountThroughTheirNames) {
    PlayerRig rig(5);
    const auto* type = sb::TypeRegistry::get().find("RoboTransformControler_QVD1");
    ASSERT_EQ(
        type->op("start_transformationto_Obj")->invoke(*rig.ctl, sb::Value(std::string("plane"))),
        "");
    // The change of form takes time, so the result is checked after 2.6 s and not straight after
    // the request.
    rig.seconds(2.6);
    EXPECT_EQ(rig.activeForm(), rig.plane);

    // The count is assigned after the rig is built, since starting the controller resets it to 0.
    // The value is passed as a 64-bit integer and must arrive in the field as 9.
    ASSERT_EQ(type->field("carshitcount")->assign(nullptr, sb::Value(int64_t{9})), "");
    EXPECT_EQ(RoboTransformControler_QVD1::carshitcount, 9);
    // Calling the operation directly updates the label at once, with no shot and no one-second
    // wait. The level at index 5 has a target of 25, hence 9/25.
    ASSERT_EQ(type->op("updatecarhittext")->invoke(*rig.ctl, sb::Value()), "");
    EXPECT_EQ(rig.labelText(rig.progressLabel), "9/25");
    const sb::Value instance = type->field("instance")->get(nullptr);
    // The instance comes back as a pointer to the component base class, so that is the type to ask
    // for, not the controller's own.
    ASSERT_TRUE(instance.is<sb::Component*>());
    EXPECT_EQ(*instance.as<sb::Component*>(), rig.ctl);
}

}  // namespace
