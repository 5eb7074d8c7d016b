// The game's own menu scenes (content/scenes): they load, their labels fit their boxes, their
// buttons pass the right worlds and levels, and the screens work through on-screen presses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/LevelSelection_QVD1.h"
#include "menus/MenuRig.h"
#include "menus/MissionOneSelection_QVD1.h"
#include "menus/PlayerSelection.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"
#include "state/PrefsKeys.h"

namespace {

using menus_test::scenes;
using sb::Prefs;

// Opens the game's menu scenes in a test world, presses their buttons and checks what the screens
// then show, store and load. A test opens a scene by name before it looks anything up, because
// paths are searched in the scene that is active at that moment. Presses go through one helper,
// which demands that the button can be reached, clicks it and runs two frames, so the effects are
// in place for the next check. Results are read from the active scene's name, the saved values and
// GlobalScripts. The names listed here feed the label test.
const char* const kMenuScenes[] = {"MainMenu", "Player_Selection", "Mode", "Level"};

// Members are built from top to bottom, so the fresh install with the content folders is in place
// before the world exists, and it outlives the world on the way down. Swapping the two would start
// the world on other saved values.
struct MenuScenes : ::testing::Test {
    menus_test::FreshInstall install{sb::test::contentRoots()};
    sb::test::TestWorld tw;

    // 800 x 480 is the reference size. The label test sets its own sizes after it has opened a
    // scene.
    void SetUp() override { sb::Input::of(tw.world()).setScreenSize(800, 480); }

    // A missing path is recorded as a failure and answered with a newly made object, so there is
    // no null to handle and the rest of the test still reports its results.
    sb::SceneObject& at(const std::string& path) {
        sb::SceneObject* o = tw->activeScene()->findPath(path);
        if (!o) ADD_FAILURE() << "no " << path;
        return o ? *o : tw.object("missing");
    }
    // The object at the path must carry a Button, since the component is dereferenced without a
    // check.
    sb::Button& buttonAt(const std::string& path) { return *at(path).component<sb::Button>(); }
    // Stricter than asking whether the object is active. The tests below rely on it to refuse a
    // locked entry, a button whose panel is hidden and a button behind the loading panel.
    bool pressable(const std::string& path) {
        return sb::UiSystem::of(tw.world()).reachable(tw.world(), buttonAt(path));
    }
    // A finger's press and release, then the frame that runs it.
    void press(const std::string& path) {
        // A fatal assertion leaves only the function it stands in. A failed press therefore skips
        // the click, while the calling test goes on with the failure recorded.
        ASSERT_TRUE(pressable(path)) << path;
        ASSERT_TRUE(sb::UiSystem::of(tw.world()).click(buttonAt(path)));
        tw.frames(2);
    }
    // Switches on the object itself and then walks down through its children, so parts that start
    // hidden also take part in the layout.
    void showEverything(sb::SceneObject& o) {
        o.setActive(true);
        for (sb::SceneObject* c : o.transform().children())
            showEverything(*c);
    }
};

TEST_F(MenuScenes, EveryLabelFitsItsBoxAtTheReferenceSizeAndInAWideWindow) {
    for (const char* name : kMenuScenes) {
        for (sb::Vec2 window : {sb::Vec2(800, 480), sb::Vec2(1280, 720), sb::Vec2(1280, 960)}) {
            SCOPED_TRACE(testing::Message() << name << " at " << window.x << "x" << window.y);
            // Opened anew for each window size, because the pass before has switched on everything
            // in the scene.
            ASSERT_TRUE(menus_test::open(tw, name)) << scenes(tw).lastError();
            sb::Input::of(tw.world())
                .setScreenSize(static_cast<int>(window.x), static_cast<int>(window.y));
            // Dialogs, notices and the loading panel included.
            for (sb::SceneObject* root : tw->activeScene()->roots())
                showEverything(*root);
            int labels = 0;
            for (const sb::UiNode& node : sb::UiSystem::of(tw.world()).layout(tw.world()).nodes()) {
                const sb::Text* label = node.object->component<sb::Text>();
                if (!label || label->text.empty()) continue;
                ++labels;
                // The rectangle is in layout units and the text is laid out in pixels. A box of
                // 200 x 40 units at 1.5 pixels per unit gives 300 x 60.
                const sb::Vec2 size = (node.rectMax - node.rectMin) * node.pxPerUnit;
                const sb::TextLayout& laid = label->layout(size, node.pxPerUnit);
                EXPECT_FALSE(laid.clipped) << node.object->path() << " \"" << label->text << "\"";
                EXPECT_EQ(laid.lineCount, 1) << node.object->path();
                // Text that was shrunk until it fitted would pass the two checks above, so the
                // size drawn must also equal the size asked for.
                EXPECT_FLOAT_EQ(laid.fontSize, static_cast<float>(label->fontSize))
                    << node.object->path() << " \"" << label->text << "\" is drawn smaller";
            }
            // Without this count a layout that held no labels would pass, as the checks in the
            // loop would not run.
            EXPECT_GT(labels, 3);
        }
    }
}

TEST_F(MenuScenes, WorldButtonsPassTheirWorldAndLevelButtonsTheirGlobalLevel) {
    ASSERT_TRUE(menus_test::open(tw, "Mode"));
    auto* worlds = tw->findComponent<LevelSelection_QVD1>(true);
    ASSERT_EQ(worlds->levelsContent.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        sb::SceneObject* entry = worlds->levelsContent[static_cast<size_t>(i)].get();
        const sb::OpBinding& click = entry->component<sb::Button>()->onClick;
        EXPECT_EQ(click.op, "SelectMission");
        // The argument counts from 0 while the scene's object names count from 1: World1 passes 0
        // and World4 passes 3.
        EXPECT_EQ(*click.arg.as<int64_t>(), i);
        // The lock is found by its position among the entry's children, so reordering them in the
        // scene would put another picture at this index.
        EXPECT_NE(entry->transform()
                      .child(LevelSelection_QVD1::kLockChild)
                      ->object()
                      .component<sb::Image>()
                      ->sprite.path.find("lock"),
                  std::string::npos);
    }
    ASSERT_TRUE(menus_test::open(tw, "Level"));
    auto* levels = tw->findComponent<MissionOneSelection_QVD1>(true);
    // The component keeps one list per world. Gathered here, world w is found at index w - 1.
    const std::vector<sb::Ref<sb::SceneObject>>* lists[] = {
        &levels->levelsContent1, &levels->levelsContent2, &levels->levelsContent3,
        &levels->levelsContent4};
    for (int w = 1; w <= 4; ++w) {
        ASSERT_EQ(lists[w - 1]->size(), 5u);
        for (int j = 0; j < 5; ++j) {
            SCOPED_TRACE(testing::Message() << "world " << w << " level " << j + 1);
            sb::SceneObject* entry = (*lists[w - 1])[static_cast<size_t>(j)].get();
            const sb::OpBinding& click = entry->component<sb::Button>()->onClick;
            EXPECT_EQ(click.op, "SelectLevel");
            // Levels are numbered through all worlds from 0, five to a world. World 3 level 1
            // passes 5 * 2 + 0 = 10, and world 4 level 5 passes 5 * 3 + 4 = 19.
            EXPECT_EQ(*click.arg.as<int64_t>(), 5 * (w - 1) + j);
            EXPECT_NE(entry->transform()
                          .child(MissionOneSelection_QVD1::kLockChild)
                          ->object()
                          .component<sb::Image>()
                          ->sprite.path.find("lock"),
                      std::string::npos);
        }
    }
}

TEST_F(MenuScenes, FreshInstallOpensOnlyWorldOneAndItsFirstLevel) {
    ASSERT_TRUE(menus_test::open(tw, "Mode"));
    // Nothing was saved beforehand. The 1 is there because the screen stores its corrected count
    // when it opens.
    EXPECT_EQ(Prefs::GetInt(PrefsKeys::LevelOpen), 1);
    EXPECT_TRUE(pressable("/Canvas/Worlds/World1"));
    for (int w = 2; w <= 4; ++w)
        EXPECT_FALSE(pressable("/Canvas/Worlds/World" + std::to_string(w))) << w;
    press("/Canvas/Worlds/World1");
    EXPECT_EQ(scenes(tw).activeSceneName(), "Level");
    tw.frame();
    EXPECT_EQ(Prefs::GetInt("Tank1"), 1);
    EXPECT_TRUE(pressable("/Canvas/mission1/Levels/Level1"));
    for (int j = 2; j <= 5; ++j)
        EXPECT_FALSE(pressable("/Canvas/mission1/Levels/Level" + std::to_string(j))) << j;
    EXPECT_FALSE(at("/Canvas/mission2").activeSelf());
}

// There are four worlds of five levels, so 7 becomes 4 and 6 becomes 5. World 4's count is the one
// saved here because its panel is the one opened below.
TEST_F(MenuScenes, SavedCountsBeyondTheRangeShowEverythingAndAreStoredBack) {
    Prefs::SetInt(PrefsKeys::LevelOpen, 7);
    Prefs::SetInt("Tank4", 6);
    ASSERT_TRUE(menus_test::open(tw, "Mode"));
    EXPECT_EQ(Prefs::GetInt(PrefsKeys::LevelOpen), 4);
    for (int w = 1; w <= 4; ++w)
        EXPECT_TRUE(pressable("/Canvas/Worlds/World" + std::to_string(w))) << w;
    press("/Canvas/Worlds/World4");
    tw.frame();
    EXPECT_EQ(Prefs::GetInt("Tank4"), 5);
    for (int j = 1; j <= 5; ++j)
        EXPECT_TRUE(pressable("/Canvas/mission4/Levels/Level" + std::to_string(j))) << j;
}

TEST_F(MenuScenes, WorldThreeLevelOneStoresWorldTwoAndLevelTen) {
    Prefs::SetInt(PrefsKeys::LevelOpen, 3);
    // Whatever state the city is in, a small scene stands in for it here.
    std::vector<sb::BuildList::Entry> entries = scenes(tw).buildList().entries();
    for (auto& e : entries)
        if (e.name == "City") e.file = "scenes/MainMenu.json";
    scenes(tw).setBuildList(sb::BuildList(entries));
    ASSERT_TRUE(menus_test::open(tw, "Mode"));
    press("/Canvas/Worlds/World3");
    EXPECT_EQ(GlobalScripts::CurrMissionIndex, 2);
    tw.frame();
    EXPECT_TRUE(at("/Canvas/mission3").activeSelf());
    press("/Canvas/mission3/Levels/Level1");
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 10);
    EXPECT_TRUE(at("/Canvas/MainLoading").activeSelf());
    // The loading panel covers the screen: nothing behind it can be pressed.
    EXPECT_FALSE(pressable("/Canvas/Back"));
    // Three seconds into a ten-second bar give about 0.3. That is above the 0.25 asked for and
    // well before the scene changes, so the paths below are still found in the Level scene.
    tw.seconds(3);
    EXPECT_GT(at("/Canvas/MainLoading/LevelBar").component<sb::Slider>()->value(), 0.25f);
    EXPECT_EQ(at("/Canvas/MainLoading/LevelBar/Percent").component<sb::Text>()->text,
              sb::formatP0(at("/Canvas/MainLoading/LevelBar").component<sb::Slider>()->value()));
}

// The path /Canvas/Back is pressed twice but names two different buttons, since the first press
// has changed the active scene.
TEST_F(MenuScenes, BackOnTheLevelSelectionGoesToTheWorldsAndBackAgain) {
    ASSERT_TRUE(menus_test::open(tw, "Level"));
    press("/Canvas/Back");
    EXPECT_EQ(scenes(tw).activeSceneName(), "Mode");
    tw.frame();
    press("/Canvas/Back");
    EXPECT_EQ(scenes(tw).activeSceneName(), "Player_Selection");
    tw.frame();
    press("/Canvas/SelectionPanel/Back");
    EXPECT_EQ(scenes(tw).activeSceneName(), "MainMenu");
}

// The wallet holds 0 before and after both purchases, so they go through only while the scene
// gives these robots a price of 0.
TEST_F(MenuScenes, RobotSelectionBuysEveryRobotOnAFreshInstall) {
    ASSERT_TRUE(menus_test::open(tw, "Player_Selection"));
    auto* screen = tw->findComponent<PlayerSelection>(true);
    ASSERT_GE(screen->Players.size(), 3u);
    EXPECT_EQ(at("/Canvas/Money/Amount").component<sb::Text>()->text, "$0");
    EXPECT_TRUE(pressable("/Canvas/SelectionPanel/Next"));
    for (int robot = 1; robot <= 2; ++robot) {
        SCOPED_TRACE(robot);
        press("/Canvas/SelectionPanel/Right");
        EXPECT_TRUE(at("/Canvas/SelectionPanel/Lock").activeSelf());
        EXPECT_FALSE(at("/Canvas/SelectionPanel/Next").activeSelf());
        press("/Canvas/SelectionPanel/Buy");
        EXPECT_TRUE(at("/Canvas/AreYouSure").activeSelf());
        EXPECT_FALSE(pressable("/Canvas/SelectionPanel/Right"));  // hidden with its panel
        press("/Canvas/AreYouSure/Box/Yes");
        EXPECT_EQ(Prefs::GetInt(PrefsKeys::car(robot)), 1);
        EXPECT_EQ(Prefs::GetInt(PrefsKeys::Total_Currency), 0);
        EXPECT_FALSE(at("/Canvas/SelectionPanel/Lock").activeSelf());
        EXPECT_TRUE(pressable("/Canvas/SelectionPanel/Next"));
    }
    press("/Canvas/SelectionPanel/Next");
    EXPECT_EQ(Prefs::GetInt(PrefsKeys::MyPlayers), 2);
    EXPECT_EQ(scenes(tw).activeSceneName(), "Mode");
}

TEST_F(MenuScenes, MainMenuExitNoBringsBackTheMenu) {
    ASSERT_TRUE(menus_test::open(tw, "MainMenu"));
    press("/Canvas/Exit");
    EXPECT_TRUE(at("/Canvas/DialogExit").activeSelf());
    EXPECT_FALSE(at("/Canvas/Play").activeSelf());
    press("/Canvas/DialogExit/Box/No");
    EXPECT_FALSE(at("/Canvas/DialogExit").activeSelf());
    for (const char* b : {"/Canvas/Play", "/Canvas/Feedback", "/Canvas/Exit"})
        EXPECT_TRUE(pressable(b)) << b;
    // The dialog must open again after No has closed it. Yes then leaves a request to quit, which
    // is what the test reads.
    press("/Canvas/Exit");
    press("/Canvas/DialogExit/Box/Yes");
    EXPECT_TRUE(sb::Application::quitRequested());
}

}  // namespace
