// The end dialogs' buttons that leave the level: main menu, replay, next level.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "mission/DialogsFixture.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Assets.h"
#include "state/GlobalScripts.h"

namespace {

// A content folder of this test's own: a build list whose index 0 is the test's gameplay
// scene ("Test", as TestWorld names it) and index 1 the main menu.
class SceneFiles {
  public:
    SceneFiles() {
        static int serial = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("shiftbot-mission-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(root_ / "scenes");
        write("build.json",
              R"({"scenes": [{"name": "Test", "file": "scenes/Test.json"},
                             {"name": "MainMenu", "file": "scenes/MainMenu.json"}]})");
        write("scenes/Test.json", R"({"objects": [{"name": "reloaded"}]})");
        write("scenes/MainMenu.json", R"({"objects": [{"name": "menu"}]})");
        previous_ = sb::Assets::contentRoot();
        sb::Assets::setContentRoot(root_);
    }
    ~SceneFiles() {
        sb::Assets::setContentRoot(previous_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

  private:
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(root_ / rel) << text;
    }
    std::filesystem::path root_, previous_;
};

struct SceneButtons : ::testing::Test {
    SceneFiles files;
    DialogsFixture level;
    sb::Ref<sb::SceneObject> oldCamera;

    void SetUp() override {
        level.tw.frame();
        oldCamera = &level.camObj;
    }
    sb::SceneManager& scenes() { return sb::SceneManager::of(level.tw.world()); }
    // Presses a button inside a frame, as the UI does, and lets the frame end.
    void press(void (GameDialogs_QVD1::*button)()) {
        struct Presser : sb::Behaviour {
            GameDialogs_QVD1* target = nullptr;
            void (GameDialogs_QVD1::*button)() = nullptr;
            void onFrame() override {
                if (target) (target->*button)();
                target = nullptr;
            }
        };
        auto& p = level.tw.object("presser").add<Presser>();
        p.target = level.dialogs;
        p.button = button;
        level.tw.frame();
    }
    bool reloaded() {
        return !oldCamera && scenes().activeSceneName() == "Test" &&
               level.tw->find("reloaded") != nullptr;
    }
};

TEST_F(SceneButtons, MainMenuLeavesTheTimeScaleForTheMenu) {
    level.dialogs->Dia_Failed();
    press(&GameDialogs_QVD1::Btn_Main);
    EXPECT_EQ(scenes().activeSceneName(), "MainMenu");
    EXPECT_FALSE(oldCamera);
    EXPECT_EQ(level.tw->timeScale(), 0);
}

TEST_F(SceneButtons, RestartFromTimeUpReloadsAtFullSpeed) {
    level.dialogs->Dia_TimesUp();
    press(&GameDialogs_QVD1::Btn_Restart);
    EXPECT_TRUE(reloaded());
    EXPECT_EQ(level.tw->timeScale(), 1);
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 0);
}

TEST_F(SceneButtons, NextGoesToTheFollowingLevelAndReloads) {
    struct Case {
        int from, to;
    };
    // Through level 10 (index 9) and on; after the last level back to the first.
    for (const Case& c : {Case{8, 9}, Case{9, 10}, Case{19, 0}}) {
        SCOPED_TRACE(c.from);
        DialogsFixture again;
        again.tw.frame();
        sb::Ref<sb::SceneObject> cam = &again.camObj;
        GlobalScripts::CurrLevelIndex = c.from;
        again.dialogs->Dia_Success();
        again.dialogs->Btn_Next();
        EXPECT_EQ(GlobalScripts::CurrLevelIndex, c.to);
        EXPECT_FALSE(cam);
        EXPECT_NE(again.tw->find("reloaded"), nullptr);
        // Left to the reloaded scene: the success dialog's hold is still on.
        EXPECT_EQ(again.tw->timeScale(), 0);
    }
}

TEST_F(SceneButtons, SpinWheelLoadsBuildIndexOne) {
    press(&GameDialogs_QVD1::spinWheel);
    EXPECT_EQ(scenes().activeSceneName(), "MainMenu");
}

}  // namespace
