// A sixth form in the level rig from content, added as a new form is added: a row in the form
// table, and its object (a placeholder model and the flight controller its row names) in
// `players`. Its HUD button comes from its row, and the button takes the player into it, up
// into the air and out of it again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/KeyShortcut.h"
#include "player/PlaneControler.h"
#include "support/SixthForm.h"
#include "world/LevelRig.h"

using namespace sb;

namespace {

constexpr const char* kForms = "Canvas/GameControls/Forms";

// The jet's object beside the other forms, and its place in `players`.
void addJet(nlohmann::json& rig) {
    rig["children"].push_back({
        {"name", "jet"},
        {"active", false},
        {"components", {{{"type", "PlaneControler"}}}},
        {"children",
         {{{"name", "model"}, {"components", {{{"type", "MeshRenderer"}, {"mesh", "cube"}}}}}}},
    });
    for (auto& child : rig["children"]) {
        if (child["name"] != "controls") continue;
        for (auto& c : child["components"])
            if (c["type"] == "RoboTransformControler_QVD1") c["players"].push_back("/LevelRig/jet");
    }
}

}  // namespace

TEST(SixthFormInTheLevelRig, ItsButtonComesFromItsRowAndTakesThePlayerIntoItAndOut) {
    const FormTable table = sb::test::withSixth(sb::test::jetRow());
    LevelRig level(0, true, 5, nullptr, addJet, &table);
    ASSERT_TRUE(level.startPlay());
    RoboTransformControler_QVD1* ctl = level.controller();
    SceneObject* jet = level.at("jet");
    ASSERT_TRUE(ctl && jet);
    ASSERT_EQ(ctl->players.size(), 6u);

    // Six buttons in a row, the jet's last, with the plane's icon and the key 6.
    SceneObject* forms = level.at(kForms);
    ASSERT_TRUE(forms);
    ASSERT_EQ(forms->transform().childCount(), 6);
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i)
        names.push_back(forms->transform().child(i)->object().name());
    EXPECT_EQ(names, (std::vector<std::string>{"To_robot", "To_car", "To_bike", "To_helicopter",
                                               "To_plane", "To_jet"}));
    auto* icon = level.get<Image>(std::string(kForms) + "/To_jet/Icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->sprite.path, "sprites/icon_plane.png");
    EXPECT_TRUE(icon->sprite);
    auto* keys = level.get<KeyShortcut>(std::string(kForms) + "/To_jet");
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->keys, std::vector<Key>{Key::Num6});

    const Vec3 start = level.form()->transform().position();
    ASSERT_TRUE(level.click(std::string(kForms) + "/To_jet"));
    level.tw.seconds(3);
    ASSERT_EQ(level.form(), jet);
    EXPECT_TRUE(jet->activeInTree());
    EXPECT_NEAR(jet->transform().position().y, start.y + 40, 0.01) << "its row's rise";

    // Up: the plane's flight controller, as its row says.
    level.key(Key::F);
    EXPECT_TRUE(RoboTransformControler_QVD1::flymode);
    EXPECT_TRUE(PlaneControler::plane_trans_check);
    const float before = jet->transform().position().y;
    level.tw.seconds(1);
    EXPECT_GT(jet->transform().position().y, before + 5) << "climbing";
    level.tw.seconds(1.2);  // the landing control shows once the climb has ended
    level.key(Key::L);
    EXPECT_FALSE(RoboTransformControler_QVD1::flymode);

    // And out, by the robot's button.
    ASSERT_TRUE(level.click(std::string(kForms) + "/To_robot"));
    level.tw.seconds(4);
    EXPECT_EQ(level.form()->name(), "robot");
    EXPECT_FALSE(jet->activeInTree());
}

// The rig as the game has it: the five buttons the scene always had, in place and keyed,
// there from the load on although the HUD holding them shows only once play begins.
TEST(SixthFormInTheLevelRig, TheGamesRigHasItsFiveFormButtonsFromTheLoadOn) {
    LevelRig level(0);
    ASSERT_FALSE(level.at("Canvas/GameControls")->activeSelf());
    SceneObject* forms = level.at(kForms);
    ASSERT_TRUE(forms);
    ASSERT_EQ(forms->transform().childCount(), 5);
    const char* expected[] = {"robot", "car", "bike", "helicopter", "plane"};
    for (int i = 0; i < 5; ++i) {
        SceneObject& b = forms->transform().child(i)->object();
        EXPECT_EQ(b.name(), std::string("To_") + expected[i]);
        EXPECT_FLOAT_EQ(b.transform().localPosition().x, -104.0f + 52.0f * float(i));
        const std::string* arg = b.component<Button>()->onClick.arg.as<std::string>();
        EXPECT_TRUE(arg && *arg == expected[i]) << b.name();
        EXPECT_EQ(b.component<KeyShortcut>()->keys, std::vector<Key>{Key(int(Key::Num1) + i)});
    }
}
