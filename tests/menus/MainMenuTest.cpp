// The main menu: the exit confirmation, quitting, the play button's background load, links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/MainMenu_QVD1.h"
#include "menus/MenuRig.h"
#include "platform/packages/browser/Browser.h"

namespace {

using menus_test::scenes;

// Drives MainMenu_QVD1 through its button methods and looks at what becomes visible, whether a
// quit was requested, which scene is active and which addresses reach the launcher. The fixture
// wires the dialog and three buttons, plus one hidden object the menu has no reference to, and
// runs a frame before the test begins. The quit request lives outside the world, so FreshInstall
// clears it before and after.
struct MainMenu : ::testing::Test {
    menus_test::FreshInstall install;
    sb::test::TestWorld tw;
    sb::SceneObject& dialog = tw.object("dialogexit");
    sb::SceneObject& play = tw.object("play");
    sb::SceneObject& feedback = tw.object("feedback");
    sb::SceneObject& exitbt = tw.object("exitbt");
    // Something else on the menu that the dialog must not bring back.
    sb::SceneObject& other = tw.object("settings");
    MainMenu_QVD1& menu = tw.add<MainMenu_QVD1>("menu");

    void SetUp() override {
        dialog.setActive(false);
        other.setActive(false);
        menu.dialogexit = &dialog;
        menu.play = &play;
        menu.feedback = &feedback;
        menu.exitbt = &exitbt;
        tw.frame();
    }
    // The order is dialog, play, feedback, exit button, other; the expected lists in the tests
    // depend on it.
    std::vector<bool> shown() const {
        return {dialog.activeSelf(), play.activeSelf(), feedback.activeSelf(), exitbt.activeSelf(),
                other.activeSelf()};
    }
};

TEST_F(MainMenu, ExitAsksAndNoRestoresExactlyTheThreeButtons) {
    menu.Exit();
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, false, false}));
    menu.ButtonNo();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, true, true, false}));
    EXPECT_FALSE(sb::Application::quitRequested());
    // Asking again works the same way.
    menu.Exit();
    menu.ButtonNo();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, true, true, false}));
}

TEST_F(MainMenu, YesQuits) {
    menu.Exit();
    // Opening the dialog must not quit by itself; the answer Yes does.
    EXPECT_FALSE(sb::Application::quitRequested());
    menu.ButtonYes();
    EXPECT_TRUE(sb::Application::quitRequested());
}

TEST_F(MainMenu, PlayLoadsTheRobotSelectionInTheBackground) {
    menu.Play();
    menu.Play();  // a second press starts no second load
    // The menu stays up while the robot selection builds.
    EXPECT_EQ(scenes(tw).activeSceneName(), "Test");
    EXPECT_NE(tw->find("menu"), nullptr);
    // The load runs over several frames, so the loop waits for the switch but gives up after 30
    // frames, and the check below then fails instead of hanging.
    for (int i = 0; i < 30 && scenes(tw).activeSceneName() != "Player_Selection"; ++i)
        tw.frame();
    EXPECT_EQ(scenes(tw).activeSceneName(), "Player_Selection");
    EXPECT_NE(tw->find("marker"), nullptr);
}

TEST_F(MainMenu, LinksOpenOnlyWebAddresses) {
    std::vector<std::string> opened;
    // Stands in for the real launcher, so no browser opens. It refers to the local list, so it
    // must be removed before that list goes out of scope.
    sb::Browser::setLauncher([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // The one address that may pass. A file address, a web address behind a leading dash and an
    // empty text are dropped without a call to the launcher.
    menu.Links("https://example.org/feedback");
    menu.Links("file:///etc/passwd");
    menu.Links("-https://example.org");
    menu.Links("");
    sb::Browser::setLauncher(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/feedback"}));
}

}  // namespace
