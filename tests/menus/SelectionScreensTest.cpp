// The world and level selection screens: saved counts clamped and written back, open entries,
// the chosen world and level, the level loading bar, the back key.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "menus/LevelSelection_QVD1.h"
#include "menus/MenuRig.h"
#include "menus/MissionOneSelection_QVD1.h"
#include "platform/ui/Button.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "state/PrefsKeys.h"

namespace {

using menus_test::scenes;
using sb::Prefs;

// A world or level button: not interactable, with its lock picture at `lockChild`.
sb::SceneObject& lockedEntry(sb::test::TestWorld& tw, const std::string& name, int lockChild,
                             sb::SceneObject* parent = nullptr) {
    auto& entry = tw.object(name, parent);
    entry.add<sb::Button>().interactable = false;
    // Children are numbered in the order they are made, so the lock lands at index `lockChild`: 0
    // gives a lock alone, 1 gives a label and then the lock.
    for (int i = 0; i <= lockChild; ++i)
        tw.object(i == lockChild ? "lock" : "label", &entry);
    return entry;
}
// Open takes both signs together, a button that can be pressed and a hidden lock picture.
bool isOpen(const sb::SceneObject& entry, int lockChild) {
    return entry.component<sb::Button>()->interactable &&
           !entry.transform().child(lockChild)->object().activeSelf();
}
// Not the plain opposite of isOpen(). An entry with one sign changed and the other not is neither
// open nor locked, and the counting helpers report it as a failure.
bool isLocked(const sb::SceneObject& entry, int lockChild) {
    return !entry.component<sb::Button>()->interactable &&
           entry.transform().child(lockChild)->object().activeSelf();
}

struct WorldScreen : ::testing::Test {
    menus_test::FreshInstall install;
    // Optional, so that open() can replace the world within one test while the install stays.
    std::optional<sb::test::TestWorld> tw;
    LevelSelection_QVD1* screen = nullptr;
    std::vector<sb::SceneObject*> buttons;

    // May be called repeatedly. Making the new world destroys the old one, which leaves the old
    // button pointers dangling, so the list is cleared and refilled. Whatever a test wants saved
    // has to be stored before the call.
    void open() {
        tw.emplace();
        buttons.clear();
        // The component is made after its buttons, as the scene lists them, and reads the
        // saved count when it is created.
        for (int i = 0; i < 4; ++i)
            buttons.push_back(&lockedEntry(*tw, "World" + std::to_string(i + 1), 0));
        auto& obj = tw->object("LevelSelection");
        screen = &obj.add<LevelSelection_QVD1>();
        for (auto* b : buttons)
            screen->levelsContent.push_back(b);
        // The buttons were handed over after the component was created, so the saved count reaches
        // them in this frame.
        tw->frame();
    }
    // Also checks the entries it does not count: one that is not open must be fully locked.
    int openCount() const {
        int n = 0;
        for (auto* b : buttons) {
            if (isOpen(*b, 0)) {
                ++n;
            } else {
                EXPECT_TRUE(isLocked(*b, 0));
            }
        }
        return n;
    }
};

TEST_F(WorldScreen, SavedCountOpensWorldsAndIsStoredBackInRange) {
    struct Case {
        std::optional<int> saved;
        int open;
    };
    // The range is 1 to 4. An absent count, 0 and -3 all give 1, while 7 and the largest integer
    // give 4.
    const Case cases[] = {
        {std::nullopt, 1}, {0, 1}, {-3, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {7, 4}, {INT32_MAX, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved ? std::to_string(*c.saved) : "absent");
        // Drops what the case before has stored. Without this the screen's own write would still
        // be there for the next case.
        Prefs::install(nullptr);
        if (c.saved) Prefs::SetInt(PrefsKeys::LevelOpen, *c.saved);
        open();
        EXPECT_EQ(Prefs::GetInt(PrefsKeys::LevelOpen), c.open);
        EXPECT_TRUE(Prefs::HasKey(PrefsKeys::LevelOpen));
        EXPECT_EQ(screen->levelOpen, c.open);
        EXPECT_EQ(openCount(), c.open);
    }
}

TEST_F(WorldScreen, AWorldButtonStoresItsWorldAndLoadsTheLevelSelection) {
    open();
    screen->SelectMission(2);
    EXPECT_EQ(GlobalScripts::CurrMissionIndex, 2);
    EXPECT_EQ(scenes(*tw).activeSceneName(), "Level");
}

TEST_F(WorldScreen, BackGoesToTheSceneBefore) {
    open();
    ASSERT_TRUE(scenes(*tw).loadScene("Mode"));
    // Back goes to the scene before the active one, so a second screen is made inside Mode. The
    // one from open() belongs to the test world's first scene.
    auto& s =
        tw->world().createObjectIn(*tw->world().activeScene(), "screen").add<LevelSelection_QVD1>();
    tw->frame();
    s.OnBtnBack();
    EXPECT_EQ(scenes(*tw).activeSceneName(), "Player_Selection");
}

// The level selection as the "Level" scene lays it out: four world panels (hidden) of five
// level buttons each (lock picture as child 1), the loading panel with its bar and label.
struct LevelScreen : ::testing::Test {
    menus_test::FreshInstall install;
    std::optional<sb::test::TestWorld> tw;
    MissionOneSelection_QVD1* screen = nullptr;
    sb::SceneObject* panels[4] = {};
    std::vector<sb::SceneObject*> levels[4];
    sb::SceneObject* loading = nullptr;
    sb::Slider* bar = nullptr;
    sb::Text* percent = nullptr;

    void open(int missionIndex) {
        tw.emplace();
        // The index counts from 0 and is set before the component exists, since it decides which
        // world's panel and saved count the screen uses.
        GlobalScripts::CurrMissionIndex = missionIndex;
        // Shown in the marker "Level" scene, so that scene loads count from its build index.
        ASSERT_TRUE(scenes(*tw).loadScene("Level"));
        sb::World& w = tw->world();
        sb::Scene& scene = *w.activeScene();
        auto& obj = w.createObjectIn(scene, "MissionOneSelection");
        screen = &obj.add<MissionOneSelection_QVD1>();
        // The component has separate fields for the four worlds. These two tables let one loop
        // fill them by index.
        std::vector<sb::Ref<sb::SceneObject>>* lists[4] = {
            &screen->levelsContent1, &screen->levelsContent2, &screen->levelsContent3,
            &screen->levelsContent4};
        sb::Ref<sb::SceneObject>* panelFields[4] = {&screen->mission1, &screen->mission2,
                                                    &screen->mission3, &screen->mission4};
        for (int wi = 0; wi < 4; ++wi) {
            panels[wi] = &w.createObjectIn(scene, "mission" + std::to_string(wi + 1));
            // Hidden at first, so a panel found active later was switched on by the screen.
            panels[wi]->setActive(false);
            *panelFields[wi] = panels[wi];
            levels[wi].clear();
            for (int j = 0; j < 5; ++j) {
                auto& entry = w.createObjectIn(scene, "level", &panels[wi]->transform());
                entry.add<sb::Button>().interactable = false;
                // The label is made before the lock, which puts the lock at child 1, where the
                // checks look for it.
                w.createObjectIn(scene, "label", &entry.transform());
                w.createObjectIn(scene, "lock", &entry.transform());
                levels[wi].push_back(&entry);
                lists[wi]->push_back(&entry);
            }
        }
        loading = &w.createObjectIn(scene, "loading");
        loading->setActive(false);
        bar = &w.createObjectIn(scene, "bar", &loading->transform()).add<sb::Slider>();
        percent = &w.createObjectIn(scene, "percent", &loading->transform()).add<sb::Text>();
        screen->loading = loading;
        screen->loadingBar = bar;
        screen->loadingText = percent;
        tw->frames(2);
    }
    // Counts worlds from 1, unlike open(), which takes the index from 0.
    int openCount(int world) const {
        int n = 0;
        for (auto* e : levels[world - 1]) {
            if (isOpen(*e, 1)) {
                ++n;
            } else {
                EXPECT_TRUE(isLocked(*e, 1));
            }
        }
        return n;
    }
    // Reports the four panels in order. Comparing the whole list also catches a second panel left
    // on beside the right one.
    std::vector<bool> panelsShown() const {
        std::vector<bool> out;
        for (auto* p : panels)
            out.push_back(p->activeSelf());
        return out;
    }
};

TEST_F(LevelScreen, FreshInstallOpensOnlyTheFirstLevelOfWorldOne) {
    open(0);
    EXPECT_EQ(panelsShown(), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(openCount(1), 1);
    EXPECT_EQ(Prefs::GetInt("Tank1"), 1);
    EXPECT_TRUE(Prefs::HasKey("Tank1"));
    EXPECT_TRUE(screen->once);
    EXPECT_EQ(tw->world().timeScale(), 1);
}

TEST_F(LevelScreen, EachWorldReadsItsOwnKeyClampedAndStoredBack) {
    struct Case {
        int mission;
        std::optional<int> saved;
        int open;
    };
    // The range is 1 to 5: 6 becomes 5, while -2 and an absent count become 1. The world index
    // counts from 0 and the key from 1, so index 1 reads Tank2.
    const Case cases[] = {{0, 6, 5},  // a finished world
                          {0, 3, 3}, {1, std::nullopt, 1}, {1, 5, 5}, {2, -2, 1}, {2, 4, 4},
                          {3, 2, 2}, {3, INT32_MAX, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "world " << c.mission + 1);
        // Keys stored by the case before would fail the check at the end that the other worlds
        // have none.
        Prefs::install(nullptr);
        const std::string key = PrefsKeys::tank(c.mission + 1);
        if (c.saved) Prefs::SetInt(key, *c.saved);
        open(c.mission);
        EXPECT_EQ(Prefs::GetInt(key), c.open);
        EXPECT_EQ(screen->levelOpen, c.open);
        std::vector<bool> shown(4, false);
        shown[static_cast<size_t>(c.mission)] = true;
        EXPECT_EQ(panelsShown(), shown);
        EXPECT_EQ(openCount(c.mission + 1), c.open);
        // The other worlds' keys are not touched.
        for (int w = 1; w <= 4; ++w)
            if (w != c.mission + 1) {
                EXPECT_FALSE(Prefs::HasKey(PrefsKeys::tank(w)));
            }
    }
}

TEST_F(LevelScreen, AWorldIndexOutsideTheFourOpensNothing) {
    // -1 and 4 lie just outside the range of 0 to 3, and 99 far beyond it. No key may be created
    // for them, or a world that does not exist would leave a trace in the save.
    for (int mission : {-1, 4, 99}) {
        SCOPED_TRACE(mission);
        Prefs::install(nullptr);
        open(mission);
        EXPECT_EQ(screen->levelOpen, 0);
        EXPECT_EQ(panelsShown(), (std::vector<bool>{false, false, false, false}));
        for (int w = 1; w <= 4; ++w) {
            EXPECT_EQ(openCount(w), 0);
            EXPECT_FALSE(Prefs::HasKey(PrefsKeys::tank(w)));
        }
        screen->OnBtnBack();  // the way out still works
        EXPECT_EQ(scenes(*tw).activeSceneName(), "Mode");
    }
}

TEST_F(LevelScreen, TheBackKeyLeavesOnlyOnAndroid) {
    open(0);
    auto& input = sb::Input::of(tw->world());
    input.injectKeyDown(sb::Key::Escape);
    tw->frame();
    input.injectKeyUp(sb::Key::Escape);
    tw->frames(2);
    EXPECT_EQ(scenes(*tw).activeSceneName(), "Level");
    // The screen is still there, so the scene stayed because the key was ignored and not because
    // nothing was left to hear it.
    EXPECT_NE(tw->world().find("MissionOneSelection"), nullptr);

    // The same key and the same screen from here on. Just the platform differs, so the platform
    // must be what decides.
    sb::Input::setPlatform(sb::Platform::Android);
    input.injectKeyDown(sb::Key::Escape);
    tw->frame();
    EXPECT_EQ(scenes(*tw).activeSceneName(), "Level");  // on release, not on press
    // The key leads further back than the button: from Level, OnBtnBack() goes to Mode, while the
    // released key goes to Player_Selection.
    input.injectKeyUp(sb::Key::Escape);
    tw->frames(2);
    EXPECT_EQ(scenes(*tw).activeSceneName(), "Player_Selection");  // build index 2
}

TEST_F(LevelScreen, ALevelLoadsTheCityBehindTheBarNoSoonerThanTenSeconds) {
    open(2);
    screen->SelectLevel(10);
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 10);
    EXPECT_TRUE(loading->activeSelf());
    screen->SelectLevel(11);  // a second press while loading is ignored
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 10);
    tw->seconds(5.0);
    // The marker city is built long ago; it waits for the full bar.
    EXPECT_EQ(scenes(*tw).activeSceneName(), "Level");
    EXPECT_NEAR(bar->value(), 0.5f, 0.02f);
    EXPECT_EQ(percent->text, sb::formatP0(bar->value()));
    // 9.8 seconds have passed by now and 10.3 after the next step, so the change of scene is
    // caught on either side of the ten seconds.
    tw->seconds(4.8);
    EXPECT_EQ(scenes(*tw).activeSceneName(), "Level");
    tw->seconds(0.5);
    EXPECT_EQ(scenes(*tw).activeSceneName(), "City");
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 10);
    EXPECT_EQ(GlobalScripts::CurrMissionIndex, 2);
}

// A bar that counted scaled time would stand still at scale 0 and City would never open. The test
// does not say whether the screen restarts the clock or counts real time.
TEST_F(LevelScreen, TheBarRunsAfterAPausedScreen) {
    open(0);
    tw->world().setTimeScale(0);
    screen->SelectLevel(0);
    tw->seconds(10.5);
    EXPECT_EQ(scenes(*tw).activeSceneName(), "City");
}

TEST_F(LevelScreen, ALevelThatCannotLoadGivesTheScreenBack) {
    open(0);
    // Point the gameplay scene's name at a build entry without a file.
    sb::BuildList list = scenes(*tw).buildList();
    std::vector<sb::BuildList::Entry> entries = list.entries();
    for (auto& e : entries)
        if (e.name == "City") e.file.clear();
    scenes(*tw).setBuildList(sb::BuildList(entries));
    screen->SelectLevel(3);
    // Five frames are far less than the ten seconds of the bar, so a failed load must be noticed
    // at once and not when the bar is full.
    tw->frames(5);
    EXPECT_TRUE(tw->logged("cannot load City"));
    EXPECT_FALSE(loading->activeSelf());
    // The choice is stored before loading starts and is not undone by the failure.
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 3);
    EXPECT_EQ(scenes(*tw).activeSceneName(), "Level");
    // Once the level is there, the player can choose again.
    scenes(*tw).setBuildList(list);
    // Accepted this time, although a second press during a running load is ignored. The failure
    // must therefore have ended the loading state as well as hidden the panel.
    screen->SelectLevel(4);
    EXPECT_TRUE(loading->activeSelf());
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 4);
}

}  // namespace
