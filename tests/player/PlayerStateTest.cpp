// What the other subsystems see of the player without reaching into the player module: the
// read-only PlayerState, and the two interfaces through which the controller calls upwards.
#include <gtest/gtest.h>

#include "combat/Rocketbombing.h"
#include "mission/GameDialogs_QVD1.h"
#include "player/NozzleLauncher.h"
#include "player/PlayerDialogs.h"
#include "player/RoboTransformControler_QVD1.h"
#include "state/PlayerState.h"
#include "support/TestWorld.h"

namespace {

struct PlayerStateView : ::testing::Test {
    sb::test::TestWorld tw;
    sb::SceneObject& form = tw.object("robot");
    RoboTransformControler_QVD1& controls =
        tw.object("controls").add<RoboTransformControler_QVD1>();

    void TearDown() override { RoboTransformControler_QVD1::flymode = false; }
};

TEST_F(PlayerStateView, ReadsTheControllerAsItChanges) {
    const PlayerState* state = PlayerState::get();
    ASSERT_EQ(state, &controls);
    EXPECT_EQ(state->currentForm(), nullptr);
    controls.current_obj.reset(&form);
    EXPECT_EQ(state->currentForm(), &form);

    EXPECT_FALSE(state->flying());
    RoboTransformControler_QVD1::flymode = true;
    EXPECT_TRUE(state->flying());

    EXPECT_FALSE(state->cameraDragHeld());
    controls.on_down();
    EXPECT_TRUE(state->cameraDragHeld());
    controls.on_up();
    EXPECT_FALSE(state->cameraDragHeld());

    EXPECT_TRUE(state->running());
    controls.setEnabled(false);
    EXPECT_FALSE(state->running());
    controls.setEnabled(true);
    controls.object().setActive(false);
    EXPECT_FALSE(state->running());
}

TEST_F(PlayerStateView, ReadsNullOnceTheControllerIsGone) {
    ASSERT_NE(PlayerState::get(), nullptr);
    tw->destroy(controls.object());
    tw.frame();
    EXPECT_EQ(PlayerState::get(), nullptr);
    // A later controller (the next scene's) takes over.
    auto& next = tw.object("controls").add<RoboTransformControler_QVD1>();
    EXPECT_EQ(PlayerState::get(), &next);
}

TEST_F(PlayerStateView, TheWeaponsFindItBesideThemOnTheControlsObject) {
    EXPECT_EQ(controls.component<PlayerState>(), &controls);
    EXPECT_EQ(form.component<PlayerState>(), nullptr);
}

// The controller reaches the end dialogs and the form's launcher only through these; the
// classes of the higher modules must answer them or the calls would find nothing.
TEST(PlayerUpwardCalls, TheMissionAndCombatClassesAnswerThePlayersInterfaces) {
    sb::test::TestWorld tw;
    auto& dialogs = tw.object("Main Camera").add<GameDialogs_QVD1>();
    EXPECT_EQ(dialogs.component<PlayerDialogs>(), &dialogs);
    auto& launcher = tw.object("rocketnozzle").add<Rocketbombing>();
    EXPECT_EQ(launcher.component<NozzleLauncher>(), &launcher);
}

}  // namespace
