// The game's own briefing and loading-panel prefabs, instanced the way a level does.
#include <gtest/gtest.h>

#include "cameras/SmoothFollow_QVD1.h"
#include "menus/loadingscreen1.h"
#include "mission/GameDialogs_QVD1.h"
#include "mission/TimeController_QVD1.h"
#include "mission/startmission_QVD1.h"
#include "platform/content/Prefab.h"
#include "platform/core/Assets.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/GlobalScripts.h"
#include "support/TestWorld.h"

namespace {

// Points the asset system at the game's content for one test and puts the old root back
// afterwards. previous is read as the fixture is built, before SetUp() changes the root, and
// instance() depends on SetUp() having run.
struct GameContent : ::testing::Test {
    std::filesystem::path previous = sb::Assets::contentRoot();
    sb::test::TestWorld tw;
    sb::SceneObject& canvas = tw.object("Canvas");

    void SetUp() override {
        sb::Assets::setContentRoots(sb::test::contentRoots());
        canvas.add<sb::Canvas>();
    }
    void TearDown() override { sb::Assets::setContentRoot(previous); }
    // Loads a prefab and parents the copy to the canvas. Both failures throw, so a missing or
    // broken prefab ends the test with its message and callers can use the reference unchecked.
    sb::SceneObject& instance(const char* path) {
        std::string error;
        auto prefab = sb::Assets::load<sb::Prefab>(path, error);
        if (!prefab) throw std::runtime_error(error);
        sb::SceneObject* o =
            sb::instantiate(tw.world(), prefab, {0, 0, 0}, {1, 0, 0, 0}, &canvas.transform());
        if (!o) throw std::runtime_error(std::string("cannot instance ") + path);
        return *o;
    }
    static sb::SceneObject& child(sb::SceneObject& root, const char* path) {
        sb::Transform* t = &root.transform();
        std::string rest = path;
        // Takes one path segment per pass: "BriefingDialog/Panel/Statement" looks up
        // "BriefingDialog", then "Panel" under it, then "Statement". A failed lookup ends the loop
        // with t null, and the throw names the whole path.
        while (t && !rest.empty()) {
            const size_t slash = rest.find('/');
            t = t->find(rest.substr(0, slash));
            rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
        }
        if (!t) throw std::runtime_error(std::string("no ") + path);
        return t->object();
    }
};

TEST_F(GameContent, BriefingHoldsShowsTheLineAndItsStartButtonPlays) {
    // The index counts from zero, so 4 gives the "Mission 5" expected in the text.
    GlobalScripts::CurrLevelIndex = 4;
    sb::SceneObject& cam = tw.object("Main Camera");
    cam.setTag("MainCamera");
    cam.add<GameDialogs_QVD1>();
    auto& timer = cam.add<TimeController_QVD1>();
    // Both components start disabled, so finding them enabled at the end shows that the start
    // button did it.
    timer.setEnabled(false);
    auto& follow = cam.add<SmoothFollow_QVD1>();
    follow.setEnabled(false);
    tw.frame();

    sb::SceneObject& briefing = instance("prefabs/ui/Briefing.json");
    // Time already stands still before the next frame runs, so the pause is set while the prefab
    // is being instanced.
    EXPECT_EQ(tw->timeScale(), 0);
    tw.frames(2);
    sb::SceneObject& dialog = child(briefing, "BriefingDialog");
    EXPECT_TRUE(dialog.activeSelf());
    EXPECT_EQ(child(briefing, "BriefingDialog/Panel/Statement").component<sb::Text>()->text,
              "Welcome to Mission 5, Destroy 25 Cars to finish your mission.");
    EXPECT_FALSE(timer.enabled());

    // Fires the onClick stored in the prefab instead of calling a handler, so the button's wiring
    // in the content is tested too.
    ASSERT_TRUE(child(briefing, "BriefingDialog/Panel/Btn_Start")
                    .component<sb::Button>()
                    ->onClick.invoke());
    EXPECT_FALSE(dialog.activeSelf());
    EXPECT_TRUE(timer.enabled());
    EXPECT_TRUE(follow.enabled());
    EXPECT_EQ(tw->timeScale(), 1);
    EXPECT_FALSE(child(briefing, "DirectionPanal").activeSelf());
}

TEST_F(GameContent, LoadingPanelClosesItselfAfterItsCountdown) {
    sb::SceneObject& panel = instance("prefabs/ui/LoadingPanel.json");
    auto* loading = panel.component<loadingscreen1>();
    ASSERT_NE(loading, nullptr);
    ASSERT_NE(loading->loadingBar.get(), nullptr);
    tw.seconds(2);
    EXPECT_TRUE(panel.activeSelf());
    // A fill of 0.4 after 2 s averages 0.2 per second. At that pace the bar would be near 0.82
    // when the panel is found closed at 4.1 s, so closing is not tied to a full bar.
    EXPECT_NEAR(loading->loadingBar->fillAmount(), 0.4f, 0.02f);
    tw.seconds(2.1);
    EXPECT_FALSE(panel.activeSelf());
}

}  // namespace
