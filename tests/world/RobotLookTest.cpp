#include <gtest/gtest.h>

#include "platform/render/MeshRenderer.h"
#include "platform/store/Prefs.h"
#include "support/TestWorld.h"
#include "world/RobotLook.h"

using namespace sb;

namespace {

const Vec4 kBlue{0.1f, 0.3f, 0.9f, 1};
const Vec4 kRed{0.9f, 0.1f, 0.1f, 1};
const Vec4 kGold{0.9f, 0.7f, 0.1f, 1};
const Vec4 kGrey{0.5f, 0.5f, 0.5f, 1};
const Vec4 kBlack{0.05f, 0.05f, 0.05f, 1};
const Vec4 kWhite{1, 1, 1, 1};

// Two forms, one of them inactive as the forms wait at level start, with a body panel, a
// trim panel nested one level down, and an extra part per robot.
struct LookRig {
    test::TestWorld tw;
    SceneObject* robot = nullptr;
    SceneObject* car = nullptr;
    MeshRenderer* robotBody = nullptr;
    MeshRenderer* robotTrim = nullptr;
    MeshRenderer* carBody = nullptr;
    MeshRenderer* carTrim = nullptr;
    std::vector<SceneObject*> extras;
    MeshRenderer* untouched = nullptr;

    MeshRenderer& mesh(const std::string& name, SceneObject* parent) {
        return tw.object(name, parent).add<MeshRenderer>();
    }

    explicit LookRig(int stored) {
        Prefs::install(nullptr);
        if (stored != -100) Prefs::SetInt("MyPlayers", stored);
        robot = &tw.object("robot");
        car = &tw.object("car");
        robotBody = &mesh("body", robot);
        robotTrim = &mesh("stripe", &robotBody->object());
        carBody = &mesh("hull", car);
        carTrim = &mesh("bumper", car);
        untouched = &mesh("wheel", car);
        untouched->setColor(kBlack);
        for (const char* name : {"visor", "horns", "pods"})
            extras.push_back(&tw.object(name, robot));
        car->setActive(false);

        auto& look = tw.object("look").add<RobotLook>();
        look.bodyColors = {kBlue, kRed, kGold};
        look.trimColors = {kGrey, kBlack, kWhite};
        // The robot's body object carries its trim below it: the trim list comes after the
        // body list, so the nested stripe ends in the trim colour.
        look.bodyParts = {&robotBody->object(), &carBody->object()};
        look.trimParts = {&robotTrim->object(), &carTrim->object()};
        for (SceneObject* e : extras)
            look.extras.emplace_back(e);
        tw.frame();  // the level's first frame
    }
    ~LookRig() { Prefs::install(nullptr); }

    RobotLook& look() { return *tw.world().find("look")->component<RobotLook>(); }
};

struct LookCase {
    int stored;  // -100: the key is absent
    int robot;   // the robot dressed
};

class RobotLookFromStore : public ::testing::TestWithParam<LookCase> {};

}  // namespace

TEST_P(RobotLookFromStore, DressesEveryFormAsTheChosenRobotWhenTheLevelLoads) {
    const LookCase c = GetParam();
    LookRig rig(c.stored);
    const Vec4 body[] = {kBlue, kRed, kGold};
    const Vec4 trim[] = {kGrey, kBlack, kWhite};

    EXPECT_EQ(rig.look().chosen, c.robot);
    EXPECT_EQ(rig.robotBody->color(), body[c.robot]);
    EXPECT_EQ(rig.robotTrim->color(), trim[c.robot]);
    // The car form waits inactive and is dressed all the same.
    EXPECT_EQ(rig.carBody->color(), body[c.robot]);
    EXPECT_EQ(rig.carTrim->color(), trim[c.robot]);
    EXPECT_EQ(rig.untouched->color(), kBlack);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rig.extras[i]->activeSelf(), i == c.robot) << "extra " << i;
}

INSTANTIATE_TEST_SUITE_P(StoredValues, RobotLookFromStore,
                         ::testing::Values(LookCase{-100, 0}, LookCase{0, 0}, LookCase{1, 1},
                                           LookCase{2, 2},
                                           // Values no selection screen writes: robot 0.
                                           LookCase{3, 0}, LookCase{-1, 0},
                                           LookCase{2147483647, 0}));

TEST(RobotLook, ShortTablesLeaveTheOtherPartsAsTheyAre) {
    LookRig rig(1);
    RobotLook& look = rig.look();
    look.trimColors = {kWhite};  // no trim colour for robot 1
    rig.robotTrim->setColor(kBlack);
    look.apply(1);
    EXPECT_EQ(look.chosen, 1);
    EXPECT_EQ(rig.robotBody->color(), kRed);
    EXPECT_EQ(rig.robotTrim->color(), kRed);  // only painted as part of the body below it
}

TEST(RobotLook, GoneAndEmptyEntriesAreSkipped) {
    LookRig rig(0);
    RobotLook& look = rig.look();
    look.bodyParts.emplace_back();  // an empty slot
    rig.tw.world().destroy(*rig.extras[2]);
    rig.tw.frame();
    look.apply(2);
    EXPECT_EQ(look.chosen, 2);
    EXPECT_EQ(rig.robotBody->color(), kGold);
    EXPECT_FALSE(rig.extras[0]->activeSelf());
}
