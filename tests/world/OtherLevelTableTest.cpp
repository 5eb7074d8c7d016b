// A level table of another shape than the game's, two worlds of three levels, played through
// the world and level selection, a won level in the level rig from content and the unlock
// bookkeeping. Nothing but the table (and screens with as many buttons as it has levels)
// says how many levels and worlds there are.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "menus/LevelSelection_QVD1.h"
#include "menus/MenuRig.h"
#include "menus/MissionOneSelection_QVD1.h"
#include "menus/MissionThreeSelection_QVD1.h"
#include "menus/MissionTwoSelection_QVD1.h"
#include "mission/LevelUnlock.h"
#include "mission/TimeController_QVD1.h"
#include "mission/startmission_QVD1.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "state/LevelTable.h"
#include "state/PrefsKeys.h"
#include "world/LevelRig.h"

namespace {

using sb::Prefs;

// Two worlds of three; world 1 keeps the flying forms locked, world 2 opens them.
const LevelTable& twoWorldsOfThree() {
    static const LevelTable table(3, {
                                         {2, 90, "First of six.", false},
                                         {3, 80, "", false},
                                         {4, 70, "Third of six.", false},
                                         {1, 45, "World two begins.", true},
                                         {2, 50, "", true},
                                         {3, 40, "The last one.", true},
                                     });
    return table;
}

bool isOpen(const sb::SceneObject& entry, int lockChild) {
    return entry.component<sb::Button>()->interactable &&
           !entry.transform().child(lockChild)->object().activeSelf();
}

// A button as the selection screens lay them out: locked, its lock picture at `lockChild`.
sb::SceneObject& lockedEntry(sb::World& w, sb::Scene& scene, const std::string& name, int lockChild,
                             sb::SceneObject* parent = nullptr) {
    auto& entry = w.createObjectIn(scene, name, parent ? &parent->transform() : nullptr);
    entry.add<sb::Button>().interactable = false;
    for (int i = 0; i <= lockChild; ++i)
        w.createObjectIn(scene, i == lockChild ? "lock" : "label", &entry.transform());
    return entry;
}

// The menus of a game made of the small table: the world selection with room for four worlds
// (as the game's screen has), and a level selection laid out for two worlds of three.
struct SmallGameMenus : ::testing::Test {
    menus_test::FreshInstall install;
    std::optional<sb::test::TestWorld> tw;
    const LevelTable* table = &twoWorldsOfThree();

    sb::test::TestWorld& fresh() {
        tw.emplace();
        LevelTable::use(tw->world(), *table);
        return *tw;
    }

    // Opens the world selection; returns how many of its four buttons are open.
    int openWorlds(LevelSelection_QVD1*& screen) {
        sb::World& w = fresh().world();
        EXPECT_TRUE(menus_test::scenes(*tw).loadScene("Mode"));
        sb::Scene& scene = *w.activeScene();
        std::vector<sb::SceneObject*> buttons;
        for (int i = 0; i < 4; ++i)
            buttons.push_back(&lockedEntry(w, scene, "World" + std::to_string(i + 1), 0));
        screen = &w.createObjectIn(scene, "LevelSelection").add<LevelSelection_QVD1>();
        for (auto* b : buttons)
            screen->levelsContent.push_back(b);
        tw->frames(2);
        int n = 0;
        for (auto* b : buttons)
            n += isOpen(*b, 0) ? 1 : 0;
        return n;
    }

    // Opens the level selection of world `world`; returns the buttons of both worlds.
    std::vector<std::vector<sb::SceneObject*>> openLevels(int world,
                                                          MissionOneSelection_QVD1*& screen) {
        sb::World& w = fresh().world();
        GlobalScripts::CurrMissionIndex = world - 1;
        EXPECT_TRUE(menus_test::scenes(*tw).loadScene("Level"));
        sb::Scene& scene = *w.activeScene();
        screen = &w.createObjectIn(scene, "MissionOneSelection").add<MissionOneSelection_QVD1>();
        std::vector<sb::Ref<sb::SceneObject>>* lists[2] = {&screen->levelsContent1,
                                                           &screen->levelsContent2};
        sb::Ref<sb::SceneObject>* panels[2] = {&screen->mission1, &screen->mission2};
        std::vector<std::vector<sb::SceneObject*>> buttons(2);
        for (int wi = 0; wi < 2; ++wi) {
            auto& panel = w.createObjectIn(scene, "mission" + std::to_string(wi + 1));
            panel.setActive(false);
            *panels[wi] = &panel;
            for (int j = 0; j < 3; ++j) {
                auto& entry = lockedEntry(w, scene, "level", 1, &panel);
                buttons[static_cast<size_t>(wi)].push_back(&entry);
                lists[wi]->push_back(&entry);
            }
        }
        auto& loading = w.createObjectIn(scene, "loading");
        loading.setActive(false);
        screen->loading = &loading;
        screen->loadingBar =
            &w.createObjectIn(scene, "bar", &loading.transform()).add<sb::Slider>();
        screen->loadingText =
            &w.createObjectIn(scene, "percent", &loading.transform()).add<sb::Text>();
        tw->frames(2);
        return buttons;
    }
    static int openCount(const std::vector<sb::SceneObject*>& buttons) {
        int n = 0;
        for (auto* b : buttons)
            n += isOpen(*b, 1) ? 1 : 0;
        return n;
    }
};

TEST_F(SmallGameMenus, TheWorldSelectionOpensAtMostTheTablesTwoWorlds) {
    struct Case {
        std::optional<int> saved;
        int open;
    };
    for (const Case& c : {Case{std::nullopt, 1}, Case{1, 1}, Case{2, 2}, Case{4, 2}, Case{7, 2}}) {
        SCOPED_TRACE(c.saved ? std::to_string(*c.saved) : "absent");
        Prefs::install(nullptr);
        if (c.saved) Prefs::SetInt(PrefsKeys::LevelOpen, *c.saved);
        LevelSelection_QVD1* screen = nullptr;
        EXPECT_EQ(openWorlds(screen), c.open);
        EXPECT_EQ(Prefs::GetInt(PrefsKeys::LevelOpen), c.open);
    }
}

TEST_F(SmallGameMenus, TheLevelSelectionOpensAtMostThreeLevelsOfAWorld) {
    struct Case {
        int world;
        std::optional<int> saved;
        int open;
    };
    // 4 is what the unlock bookkeeping stores after a world's last level: one more than its
    // levels.
    for (const Case& c :
         {Case{1, std::nullopt, 1}, Case{1, 2, 2}, Case{2, 3, 3}, Case{2, 4, 3}, Case{2, 6, 3}}) {
        SCOPED_TRACE(testing::Message() << "world " << c.world << " saved "
                                        << (c.saved ? std::to_string(*c.saved) : "absent"));
        Prefs::install(nullptr);
        const std::string key = PrefsKeys::tank(c.world);
        if (c.saved) Prefs::SetInt(key, *c.saved);
        MissionOneSelection_QVD1* screen = nullptr;
        auto buttons = openLevels(c.world, screen);
        EXPECT_EQ(openCount(buttons[static_cast<size_t>(c.world - 1)]), c.open);
        EXPECT_EQ(openCount(buttons[static_cast<size_t>(2 - c.world)]), 0);
        EXPECT_EQ(Prefs::GetInt(key), c.open);
        EXPECT_TRUE(screen->mission1->activeSelf() == (c.world == 1));
        EXPECT_TRUE(screen->mission2->activeSelf() == (c.world == 2));
    }
}

TEST_F(SmallGameMenus, AThirdWorldIsNoWorldOfThisGame) {
    // The level selection asked for world 3 opens nothing and stores nothing.
    Prefs::SetInt("Tank3", 2);
    MissionOneSelection_QVD1* screen = nullptr;
    auto buttons = openLevels(3, screen);
    EXPECT_EQ(screen->levelOpen, 0);
    EXPECT_EQ(openCount(buttons[0]) + openCount(buttons[1]), 0);
    EXPECT_FALSE(screen->mission1->activeSelf() || screen->mission2->activeSelf());

    // World 3's own screen opens nothing, and its level buttons play nothing.
    fresh();
    ASSERT_TRUE(menus_test::open(*tw, "MissionThree"));
    auto* three = (*tw)->findComponent<MissionThreeSelection_QVD1>();
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->levelOpen, 0);
    GlobalScripts::CurrLevelIndex = 1;
    three->OnBtnLevel1();
    three->OnBtnLevel6();
    tw->frames(2);
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 1);
    EXPECT_EQ(menus_test::scenes(*tw).activeSceneName(), "MissionThree");

    // World 2's screen exists here, with three levels a world.
    Prefs::SetInt("Tank2", 6);
    fresh();
    ASSERT_TRUE(menus_test::open(*tw, "MissionTwo"));
    EXPECT_EQ((*tw)->findComponent<MissionTwoSelection_QVD1>()->levelOpen, 3);
    EXPECT_EQ(Prefs::GetInt("Tank2"), 3);
}

TEST_F(SmallGameMenus, AWorldBeyondTheScreensFourHasNoPanelAndNoButtons) {
    // Five worlds of one level: the level selection has room for four.
    const LevelTable fiveWorlds(1, std::vector<LevelRow>(5));
    table = &fiveWorlds;
    MissionOneSelection_QVD1* screen = nullptr;
    auto buttons = openLevels(5, screen);
    tw->frames(2);
    // The world exists, so its key is read and kept in range; there is nothing to show.
    EXPECT_EQ(screen->levelOpen, 1);
    EXPECT_EQ(Prefs::GetInt("Tank5"), 1);
    EXPECT_EQ(openCount(buttons[0]) + openCount(buttons[1]), 0);
    EXPECT_FALSE(screen->mission1->activeSelf() || screen->mission2->activeSelf());
}

// From the world selection to a won level of world 2 and back to its level screen, which
// then shows the next level open.
TEST_F(SmallGameMenus, ChooseWinAndFindTheNextLevelOpen) {
    LevelSelection_QVD1* worlds = nullptr;
    Prefs::SetInt(PrefsKeys::LevelOpen, 2);
    ASSERT_EQ(openWorlds(worlds), 2);
    worlds->SelectMission(1);
    tw->frames(2);
    EXPECT_EQ(GlobalScripts::CurrMissionIndex, 1);

    MissionOneSelection_QVD1* levels = nullptr;
    auto buttons = openLevels(2, levels);
    ASSERT_EQ(openCount(buttons[1]), 1);  // a fresh world: its first level
    EXPECT_EQ(Prefs::GetInt("Tank2"), 1);
    // The first button of world 2 passes the world's first level.
    levels->SelectLevel(twoWorldsOfThree().firstLevelOf(2));
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 3);

    {
        // The level rig resets the store; carry the progress over as a saved game would.
        LevelRig level(0, false, 3, &twoWorldsOfThree());
        Prefs::SetInt(PrefsKeys::LevelOpen, 2);
        Prefs::SetInt("Tank2", 1);
        EXPECT_EQ(GlobalScripts::CurrMissionIndex, 1);
        RoboTransformControler_QVD1* ctl = level.controller();
        ASSERT_NE(ctl, nullptr);
        EXPECT_EQ(ctl->totalcarhit, 1);
        EXPECT_EQ(ctl->totalstatementtext->text, "Shoot 1 cars");
        EXPECT_EQ(ctl->leveltext->text, "Level 4");
        ASSERT_TRUE(level.untilBriefing());
        auto* briefing = level.tw->findComponent<startmission_QVD1>(true);
        ASSERT_NE(briefing, nullptr);
        EXPECT_EQ(briefing->statementtxt->text, "World two begins.");
        ASSERT_TRUE(level.click(LevelRig::kStart));
        auto* timer = level.get<TimeController_QVD1>("Main Camera");
        ASSERT_NE(timer, nullptr);
        EXPECT_NEAR(timer->timeToCompleteLevel, 45, 0.1);

        // One destroyed car is this level's whole target.
        RoboTransformControler_QVD1::carshitcount = 1;
        ctl->onfirewithweaponsystem();
        level.tw.seconds(4.5);
        ASSERT_TRUE(level.dialogs()->success->activeSelf());
        EXPECT_EQ(Prefs::GetInt("Tank2"), 2);
        EXPECT_EQ(Prefs::GetInt(PrefsKeys::LevelOpen), 2);
        Prefs::install(nullptr);
    }

    // Back on the level screen with the progress the win left.
    Prefs::SetInt(PrefsKeys::LevelOpen, 2);
    Prefs::SetInt("Tank2", 2);
    buttons = openLevels(2, levels);
    EXPECT_EQ(openCount(buttons[1]), 2);
}

TEST(SmallGameLevel, TheFlyingFormsFollowTheTablesGate) {
    struct Case {
        int level;
        bool locked;
    };
    for (const Case& c : {Case{0, true}, Case{2, true}, Case{3, false}, Case{5, false}}) {
        SCOPED_TRACE(c.level);
        LevelRig level(0, true, c.level, &twoWorldsOfThree());
        ASSERT_TRUE(level.startPlay());
        RoboTransformControler_QVD1* ctl = level.controller();
        ASSERT_NE(ctl, nullptr);
        ctl->start_transformationto_Obj("helicopter");
        level.tw.frame();
        EXPECT_EQ(ctl->UnlockHeliplane_text->activeSelf(), c.locked);
        level.tw.seconds(8);
        EXPECT_EQ(level.form()->name(), c.locked ? "robot" : "helicopter");
    }
}

TEST(SmallGameUnlock, WinsOpenLevelsAndWorldsByTheTablesShape) {
    struct Case {
        int level;
        std::optional<int> tankBefore, levelOpenBefore;
        int tankAfter;
        std::optional<int> levelOpenAfter;
    };
    const Case cases[] = {
        {0, 1, std::nullopt, 2, std::nullopt},
        {1, 2, std::nullopt, 3, std::nullopt},
        // World 1's last level: the world is finished (4) and world 2 opens.
        {2, 3, 1, 4, 2},
        {2, 2, std::nullopt, 4, 2},
        // A key further behind stays; the next world still opens.
        {2, 1, 1, 1, 2},
        {3, std::nullopt, std::nullopt, 2, std::nullopt},
        {4, 2, 2, 3, 2},
        // The last world's last level: there is no third world to open.
        {5, 3, 2, 4, 2},
        {5, 3, 1, 4, 2},
        {5, 3, 5, 4, 5},  // never lowered
    };
    sb::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Prefs::install(nullptr);
        const std::string tank = PrefsKeys::tank(twoWorldsOfThree().worldOf(c.level));
        if (c.tankBefore) Prefs::SetInt(tank, *c.tankBefore);
        if (c.levelOpenBefore) Prefs::SetInt(PrefsKeys::LevelOpen, *c.levelOpenBefore);
        unlockWonLevel(twoWorldsOfThree(), c.level);
        EXPECT_EQ(Prefs::GetInt(tank), c.tankAfter);
        EXPECT_EQ(Prefs::HasKey(PrefsKeys::LevelOpen), c.levelOpenAfter.has_value());
        if (c.levelOpenAfter) {
            EXPECT_EQ(Prefs::GetInt(PrefsKeys::LevelOpen), *c.levelOpenAfter);
        }
        // No key of a world this game does not have.
        EXPECT_FALSE(Prefs::HasKey("Tank3"));
    }
    // Levels beyond the six write nothing.
    Prefs::install(nullptr);
    for (int level : {6, 7, 19, -1})
        unlockWonLevel(twoWorldsOfThree(), level);
    for (const char* key : {"Tank1", "Tank2", "Tank3", "LevelOpen"})
        EXPECT_FALSE(Prefs::HasKey(key)) << key;
    Prefs::install(nullptr);
}

}  // namespace
