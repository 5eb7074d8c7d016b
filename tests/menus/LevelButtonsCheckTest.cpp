// The content check of the selection screens' buttons against the level table: the game's
// content agrees with the game's table, and a button numbered for another shape is named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/LevelButtonsCheck.h"
#include "menus/LevelSelection_QVD1.h"
#include "menus/MissionOneSelection_QVD1.h"
#include "platform/core/Assets.h"
#include "platform/ui/Button.h"
#include "state/LevelTable.h"
#include "support/TestWorld.h"

namespace {

// Runs checkLevelButtons over the real content and over small screens built in code, and compares
// the exact text it returns; an empty text means agreement. The small table has six rows at three
// to a world, so levels 0 to 2 belong to world 1 and 3 to 5 to world 2. Screens lays out buttons
// that fit this table, and a test then spoils one or asks for too many. Numbers carried by buttons
// count from 0, while object names such as Level1 and World1 count from 1.
const LevelTable& twoWorldsOfThree() {
    static const LevelTable table(3, std::vector<LevelRow>(6));
    return table;
}

// A level selection laid out in code: `perWorld[w]` buttons for world w + 1, numbered as the
// small table wants them.
struct Screens {
    sb::test::TestWorld tw;
    MissionOneSelection_QVD1* levels = nullptr;
    LevelSelection_QVD1* worlds = nullptr;
    std::vector<std::vector<sb::Button*>> buttons;

    // The number of world buttons is given separately from the worlds themselves, so that a test
    // can make just one of the two screens disagree with the table.
    explicit Screens(std::vector<int> perWorld, int worldButtons = 2) {
        levels = &tw.object("Levels").add<MissionOneSelection_QVD1>();
        // One list per world, four in all, so perWorld may have at most four entries; a fifth
        // would index past the end.
        std::vector<sb::Ref<sb::SceneObject>>* lists[4] = {
            &levels->levelsContent1, &levels->levelsContent2, &levels->levelsContent3,
            &levels->levelsContent4};
        for (size_t w = 0; w < perWorld.size(); ++w) {
            auto& panel = tw.object("mission" + std::to_string(w + 1));
            buttons.emplace_back();
            for (int j = 0; j < perWorld[w]; ++j) {
                auto& entry = tw.object("Level" + std::to_string(j + 1), &panel);
                auto& b = entry.add<sb::Button>();
                b.onClick.op = "SelectLevel";
                // Counts on through the worlds: the third button of world 2 has w = 1 and j = 2
                // and gets level 5. The step stays 3 even when a world is given more buttons, so a
                // fourth button in world 1 gets number 3, the first level of world 2.
                b.onClick.arg = sb::Value(int64_t{3 * static_cast<int>(w) + j});
                lists[w]->push_back(&entry);
                // Kept so that a test can reach a button as buttons[world][place], both from 0,
                // and spoil it after the layout is done.
                buttons.back().push_back(&b);
            }
        }
        worlds = &tw.object("Worlds").add<LevelSelection_QVD1>();
        for (int i = 0; i < worldButtons; ++i) {
            auto& entry = tw.object("World" + std::to_string(i + 1));
            auto& b = entry.add<sb::Button>();
            b.onClick.op = "SelectMission";
            b.onClick.arg = sb::Value(int64_t{i});
            worlds->levelsContent.push_back(&entry);
        }
    }
    // Checks the scene built here and not one loaded from content; the path passed in is the name
    // that heads the messages.
    std::string check(const LevelTable& t = twoWorldsOfThree()) {
        return menus::checkLevelButtons(t, tw.scene(), "scenes/Level.json").text();
    }
};

TEST(LevelButtonsCheck, TheGamesContentAgreesWithTheGamesTable) {
    // The content roots are shared by the whole process, so they are saved here and put back at
    // the end. The checks in between are EXPECTs, which go on after a failure, so the last line is
    // still reached.
    const std::vector<std::filesystem::path> before = sb::Assets::contentRoots();
    sb::Assets::setContentRoots(sb::test::contentRoots());
    EXPECT_EQ(menus::checkLevelButtons(LevelTable::game()).text(), "");
    // The same screens are wrong for a game of two worlds of three: the world selection
    // comes first in the build and offers four worlds.
    EXPECT_EQ(menus::checkLevelButtons(twoWorldsOfThree()).text(),
              "scenes/Mode.json: LevelSelection_QVD1.levelsContent[2]: /Canvas/Worlds/World3 is "
              "one world button more than the level table has there");
    sb::Assets::setContentRoots(before);
}

TEST(LevelButtonsCheck, ScreensLaidOutForTheTablePass) {
    // Level buttons 0 to 5 and world buttons 0 and 1, exactly what the table has.
    Screens s({3, 3});
    EXPECT_EQ(s.check(), "");
    // Fewer buttons than levels leave levels out of reach, but start no wrong one.
    Screens fewer({2, 1}, 1);
    // These screens have levels 0 and 1, level 3 and a single world button. Each number still fits
    // its place, so gaps at the end of a list are accepted.
    EXPECT_EQ(fewer.check(), "");
}

TEST(LevelButtonsCheck, AButtonThatStartsAnotherLevelIsNamed) {
    Screens s({3, 3});
    // The third button of world 2 should start level 3 + 2 = 5. The message gives its place from
    // 0, as levelsContent2[2], next to the object's own name, Level3.
    s.buttons[1][2]->onClick.arg = sb::Value(int64_t{6});
    EXPECT_EQ(s.check(),
              "scenes/Level.json: MissionOneSelection_QVD1.levelsContent2[2]: /mission2/Level3 "
              "starts level 6; the level table has level 5 there");

    Screens world({3, 3});
    // The second world button now repeats the number of the first. World numbers are compared with
    // the place in the list, just as level numbers are.
    world.worlds->levelsContent[1]->component<sb::Button>()->onClick.arg = sb::Value(int64_t{0});
    EXPECT_EQ(world.check(),
              "scenes/Level.json: LevelSelection_QVD1.levelsContent[1]: /World2 starts world 0; "
              "the level table has world 1 there");
}

TEST(LevelButtonsCheck, ButtonsBeyondTheTableOrBoundElsewhereAreNamed) {
    struct Case {
        const char* name;
        std::vector<int> perWorld;
        int worldButtons;
        // Changes the finished screens; null where the counts alone already make the case wrong.
        void (*spoil)(Screens&);
        std::string message;
    };
    const Case cases[] = {
        {"a fourth level in a world of three",
         {4, 3},
         2,
         nullptr,
         "MissionOneSelection_QVD1.levelsContent1[3]: /mission1/Level4 is one level button more "
         "than the level table has there"},
        {"a world the table does not have",
         {3, 3, 1},
         2,
         nullptr,
         "MissionOneSelection_QVD1.levelsContent3[0]: /mission3/Level1 is one level button more "
         "than the level table has there"},
        {"a third world button",
         {3, 3},
         3,
         nullptr,
         "LevelSelection_QVD1.levelsContent[2]: /World3 is one world button more than the "
         "level table has there"},
        {"a level button bound to something else",
         {3, 3},
         2,
         [](Screens& s) { s.buttons[0][1]->onClick.op = "OnBtnBack"; },
         "MissionOneSelection_QVD1.levelsContent1[1]: /mission1/Level2 does not call "
         "SelectLevel with a number"},
        {"a level button without a number",
         {3, 3},
         2,
         [](Screens& s) { s.buttons[0][0]->onClick.arg = sb::Value(std::string("one")); },
         "MissionOneSelection_QVD1.levelsContent1[0]: /mission1/Level1 does not call "
         "SelectLevel with a number"},
        {"a level entry without a button",
         {3, 3},
         2,
         [](Screens& s) { s.tw->destroy(*s.buttons[1][0]); },
         "MissionOneSelection_QVD1.levelsContent2[0]: /mission2/Level1 does not call "
         "SelectLevel with a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screens s(c.perWorld, c.worldButtons);
        if (c.spoil) c.spoil(s);
        s.tw.frame();  // a destroyed button is gone at the end of the frame
        // The whole text is compared, so a second complaint about the same screens would fail the
        // case as well. The scene name is put in front here because it is the same for each case.
        EXPECT_EQ(s.check(), "scenes/Level.json: " + c.message);
    }
}

}  // namespace
