// The level screens of one world (world 2 and world 3), on their fixture scenes: open levels,
// the chosen level, the loading panel, the click and the back key.
#include <gtest/gtest.h>

#include "menus/MenuRig.h"
#include "menus/MissionThreeSelection_QVD1.h"
#include "menus/MissionTwoSelection_QVD1.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "state/PrefsKeys.h"

namespace {

using menus_test::scenes;
using sb::Prefs;

// Drives the level screens of two worlds through their saved counts and buttons and checks what
// each screen stores and where it leads. Each test opens a screen by scene name, reads or presses
// objects found by path, then looks at prefs, GlobalScripts::CurrLevelIndex and the active scene.
// The saved count must be set before the screen opens, because the screen turns it into open
// levels and writes it back while opening. The install member stands before tw, so it is built
// before the world and destroyed after it.
struct SingleWorld : ::testing::Test {
    menus_test::FreshInstall install;
    sb::test::TestWorld tw;

    sb::SceneObject& find(const char* path) {
        // Hidden objects too: the loading panel starts inactive.
        sb::SceneObject* o = tw->activeScene()->findPath("/" + std::string(path));
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // Both signs must agree: the button takes presses and the entry's first child is hidden. A
    // level with only one of them counts as closed.
    bool levelOpen(int place) {
        sb::SceneObject& entry = find(("Canvas/Levels/Level" + std::to_string(place)).c_str());
        return entry.component<sb::Button>()->interactable &&
               !entry.transform().child(0)->object().activeSelf();
    }
    int openCount() {
        int n = 0;
        for (int place = 1; place <= 5; ++place)
            n += levelOpen(place) ? 1 : 0;
        return n;
    }
    // A press and release of a button, as a finger does it.
    void click(const char* path) {
        // The assertion ends only this helper, so a refused press is reported and the calling test
        // still goes on to its own checks.
        ASSERT_TRUE(sb::UiSystem::of(tw.world()).click(*find(path).component<sb::Button>()));
        tw.frames(2);
    }
    bool clicked() { return find("Screen").component<sb::AudioSource>()->isPlayingOneShots(); }
    // Down and up each get a frame of their own, so a second call is a new press and not a key
    // still held.
    void backKey() {
        auto& input = sb::Input::of(tw.world());
        input.injectKeyDown(sb::Key::Escape);
        tw.frame();
        input.injectKeyUp(sb::Key::Escape);
        tw.frame();
    }
};

TEST_F(SingleWorld, WorldTwoOpensItsSavedLevelsAndStoresTheCountBack) {
    // Saved 0 means no Tank2 key at all and still opens level 1; 3 opens three; 6 is cut to the
    // five levels there are, and 5 is what gets stored.
    for (auto [saved, open] : {std::pair{0, 1}, {3, 3}, {6, 5}}) {
        SCOPED_TRACE(saved);
        Prefs::install(nullptr);
        if (saved) Prefs::SetInt("Tank2", saved);
        ASSERT_TRUE(menus_test::open(tw, "MissionTwo"));
        EXPECT_EQ(openCount(), open);
        EXPECT_EQ(Prefs::GetInt("Tank2"), open);
        EXPECT_EQ(tw->findComponent<MissionTwoSelection_QVD1>()->levelOpen, open);
    }
}

TEST_F(SingleWorld, WorldTwoShowsTheLoadingPanelTenSecondsBeforeItsCity) {
    Prefs::SetInt("Tank2", 2);
    ASSERT_TRUE(menus_test::open(tw, "MissionTwo"));
    click("Canvas/Levels/Level2");
    // Level 2 of this world is index 6, so its place is shifted by 4.
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 6);
    EXPECT_TRUE(find("Canvas/Loading").activeSelf());
    EXPECT_TRUE(clicked());
    // 9.8 s and then 10.1 s after the click bracket the ten-second wait from both sides.
    tw.seconds(9.8);
    EXPECT_EQ(scenes(tw).activeSceneName(), "MissionTwo");
    tw.seconds(0.3);
    EXPECT_EQ(scenes(tw).activeSceneName(), "The City 1");
}

TEST_F(SingleWorld, WorldTwoBackButtonGoesToTheWorldSelection) {
    ASSERT_TRUE(menus_test::open(tw, "MissionTwo"));
    click("Canvas/Back");
    EXPECT_EQ(scenes(tw).activeSceneName(), "Mode");
}

TEST_F(SingleWorld, TheBackKeyClicksEverywhereAndLeavesOnAndroidOnly) {
    for (const char* screen : {"MissionTwo", "MissionThree"}) {
        SCOPED_TRACE(screen);
        // Set again on each pass, because the pass before ended on Android.
        sb::Input::setPlatform(sb::Platform::Desktop);
        ASSERT_TRUE(menus_test::open(tw, screen));
        // Silence first, so the sound heard next can only come from the key.
        EXPECT_FALSE(clicked());
        backKey();
        EXPECT_TRUE(clicked());
        EXPECT_EQ(scenes(tw).activeSceneName(), screen);
        sb::Input::setPlatform(sb::Platform::Android);
        backKey();
        EXPECT_EQ(scenes(tw).activeSceneName(), "MainMenu");  // build index 1
    }
}

TEST_F(SingleWorld, WorldThreeButtonsStoreLevelsTenToFifteenAndLoadItsCity) {
    // Six handlers are run although the screen has five level entries; button 1 gives index 10 and
    // button 6 gives 15.
    for (int button = 1; button <= 6; ++button) {
        SCOPED_TRACE(button);
        Prefs::SetInt("Tank3", 5);
        ASSERT_TRUE(menus_test::open(tw, "MissionThree"));
        auto* screen = tw->findComponent<MissionThreeSelection_QVD1>();
        EXPECT_EQ(openCount(), 5);
        // Pressed inside a frame, as a finger does, so the load waits for the frame's end.
        const std::string op = "OnBtnLevel" + std::to_string(button);
        sb::OpBinding binding;
        binding.target = &find("Screen");
        binding.component = "MissionThreeSelection_QVD1";
        binding.op = op;
        // The Back button is borrowed to run the handler by name, so no level entry has to be open
        // for it. Opening the scene again on the next pass brings a new Back button to bind.
        find("Canvas/Back").component<sb::Button>()->onClick = binding;
        EXPECT_EQ(screen->levelOpen, 5);
        click("Canvas/Back");
        EXPECT_EQ(GlobalScripts::CurrLevelIndex, 9 + button);
        EXPECT_EQ(scenes(tw).activeSceneName(), "The City 3");
    }
}

TEST_F(SingleWorld, WorldThreeLoadingShowsItsPanel) {
    ASSERT_TRUE(menus_test::open(tw, "MissionThree"));
    EXPECT_FALSE(find("Canvas/Loading").activeSelf());
    // Called directly, because a level press has already changed the scene by the time click()
    // returns.
    tw->findComponent<MissionThreeSelection_QVD1>()->OnLoading();
    EXPECT_TRUE(find("Canvas/Loading").activeSelf());
}

TEST_F(SingleWorld, WorldThreeOpensFromTank3AndItsBackButtonGoesToIndexOne) {
    ASSERT_TRUE(menus_test::open(tw, "MissionThree"));
    EXPECT_EQ(openCount(), 1);
    EXPECT_EQ(Prefs::GetInt("Tank3"), 1);
    click("Canvas/Levels/Level1");
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 10);
    EXPECT_EQ(scenes(tw).activeSceneName(), "The City 3");
    // The level press left for the city, so the screen is opened anew before Back is tried.
    ASSERT_TRUE(menus_test::open(tw, "MissionThree"));
    click("Canvas/Back");
    EXPECT_EQ(scenes(tw).activeSceneName(), "MainMenu");
}

TEST_F(SingleWorld, LockedLevelsCannotBePressed) {
    ASSERT_TRUE(menus_test::open(tw, "MissionTwo"));
    // With nothing saved only level 1 is open. The press goes straight to the UI system because
    // the click() helper would assert that it succeeds.
    EXPECT_FALSE(
        sb::UiSystem::of(tw.world()).click(*find("Canvas/Levels/Level3").component<sb::Button>()));
    // Longer than the ten-second wait, so a load that had been started after all would show.
    tw.seconds(11);
    EXPECT_EQ(scenes(tw).activeSceneName(), "MissionTwo");
}

}  // namespace
