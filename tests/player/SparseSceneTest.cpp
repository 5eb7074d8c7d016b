// A controller whose scene leaves references and array slots empty: every step that needs a
// missing object is skipped, the rest still happens, and nothing throws.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/World.h"
#include "player/RoboTransformControler_QVD1.h"
#include "state/GlobalScripts.h"
#include "support/TestWorld.h"

namespace {

// Matches only at the start of a line: "error: x" counts, "no error" does not.
bool anyError(const sb::test::TestWorld& tw) {
    for (const auto& line : tw.log().lines())
        if (line.rfind("error", 0) == 0) return true;
    return false;
}

// Each test creates the controller itself and must set `ctl` before it calls exercise().
struct Sparse : ::testing::Test {
    sb::test::TestWorld tw;
    RoboTransformControler_QVD1* ctl = nullptr;

    // At level 5 the helicopter and plane may be requested; at level 4 they are still locked.
    void SetUp() override { GlobalScripts::CurrLevelIndex = 5; }

    // Runs flight, landing, firing and three requests in a row. The plane comes last and gets 5 s,
    // so it is the form left current when the scene has the forms.
    void exercise() {
        ctl->onflymode(true);
        tw.seconds(2.5);
        ctl->off_playertranslate();
        ctl->onflymode(false);
        ctl->onfire();
        ctl->start_transformationto_Obj("helicopter");
        tw.seconds(3);
        ctl->start_transformationto_Obj("robot");
        tw.seconds(4);
        ctl->start_transformationto_Obj("plane");
        tw.seconds(5);
    }
};

TEST_F(Sparse, NothingSetAtAll) {
    ctl = &tw.add<RoboTransformControler_QVD1>("controls");
    // Lets the controller have its first frame before anything is asked of it.
    tw.frame();
    EXPECT_EQ(ctl->getcurrent_objplayer(), nullptr);
    exercise();
    EXPECT_EQ(ctl->getcurrent_objplayer(), nullptr) << "no form to change from";
    EXPECT_FALSE(anyError(tw));
}

TEST_F(Sparse, OnlyTheFormsAndNoCameraOrDialogs) {
    ctl = &tw.add<RoboTransformControler_QVD1>("controls");
    sb::SceneObject& robot = tw.object("robot");
    // Same order as the loop below adds to, which makes forms[4] the plane.
    std::vector<sb::SceneObject*> forms{&robot};
    for (const char* name : {"car", "bike", "helicopter", "plane"}) {
        sb::SceneObject& f = tw.object(name);
        f.setActive(false);
        forms.push_back(&f);
    }
    for (auto* f : forms)
        ctl->players.emplace_back(f);
    ctl->playercams = {nullptr};  // a slot left empty, the other missing
    tw.frame();
    exercise();
    EXPECT_EQ(ctl->getcurrent_objplayer(), forms[4]);
    EXPECT_TRUE(forms[4]->activeSelf());
    EXPECT_FALSE(robot.activeSelf());
    EXPECT_FALSE(anyError(tw));
}

TEST_F(Sparse, AFormDestroyedInTheMiddleOfATransformation) {
    ctl = &tw.add<RoboTransformControler_QVD1>("controls");
    sb::SceneObject& robot = tw.object("robot");
    sb::SceneObject& car = tw.object("car");
    car.setActive(false);
    ctl->players = {&robot, &car};
    tw.frame();
    ctl->start_transformationto_Obj("car");
    // One second in, the change is still under way. The two seconds after the destruction carry it
    // past its 2 s step with the target gone.
    tw.seconds(1);
    tw->destroy(car);
    tw.seconds(2);
    EXPECT_EQ(ctl->getcurrent_objplayer(), nullptr);
    ctl->start_transformationto_Obj("robot");  // nothing current: refused
    // With no current form, flying and firing have no object to act on and must still log no
    // error.
    ctl->onflymode(true);
    ctl->onfire();
    tw.seconds(3);
    EXPECT_FALSE(anyError(tw));
}

}  // namespace
