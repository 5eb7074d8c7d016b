// The shared game state: zero at process start, kept across scene loads, reachable by
// automation, and never something a scene can hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/content/SceneBuilder.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/store/Store.h"
#include "state/GlobalScripts.h"
#include "state/PrefsKeys.h"
#include "support/TestWorld.h"

namespace {

// The start values are read before FreshClassState is made, since its constructor resets
// class-wide state and would hide a start value other than zero.
TEST(GlobalScripts, ZeroAtProcessStartAndKeptAcrossSceneLoads) {
    // The first test of this binary to touch them: nothing has set them yet.
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 0);
    EXPECT_EQ(GlobalScripts::CurrMissionIndex, 0);
    // The destructor resets again when the test ends, so the 12 and 2 set below do not reach later
    // tests.
    const sb::test::FreshClassState putBackAfterwards;

    sb::setLogEcho(false);
    auto root =
        std::filesystem::temp_directory_path() / ("shiftbot-state-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "scenes");
    // Each temporary stream closes at the end of its statement, so the files are written out
    // before the first loadScene reads them.
    std::ofstream(root / "build.json")
        << R"({"scenes": [{"name": "A", "file": "scenes/A.json"}, {"name": "B", "file": "scenes/B.json"}]})";
    std::ofstream(root / "scenes/A.json") << R"({"objects": [{"name": "a"}]})";
    std::ofstream(root / "scenes/B.json") << R"({"objects": [{"name": "b"}]})";
    const auto previous = sb::Assets::contentRoot();
    sb::Assets::setContentRoot(root);
    {
        // The inner scope ends the world while its temporary content root is still set and still
        // on disk.
        sb::World world;
        auto& scenes = sb::SceneManager::of(world);
        ASSERT_TRUE(scenes.loadScene("A"));
        // Set once A is loaded, so that either later load could disturb them; the second load of B
        // covers reloading the current scene.
        GlobalScripts::CurrLevelIndex = 12;
        GlobalScripts::CurrMissionIndex = 2;
        ASSERT_TRUE(scenes.loadScene("B"));
        ASSERT_TRUE(scenes.loadScene("B"));
        EXPECT_EQ(GlobalScripts::CurrLevelIndex, 12);
        EXPECT_EQ(GlobalScripts::CurrMissionIndex, 2);
    }
    sb::Assets::setContentRoot(previous);
    std::filesystem::remove_all(root);
}

TEST(GlobalScripts, AutomationReadsAndWritesThemButContentCannotAddThem) {
    const sb::test::FreshClassState putBackAfterwards;
    const sb::TypeInfo* type = sb::TypeRegistry::get().find("GlobalScripts");
    ASSERT_NE(type, nullptr);
    // No create function: scene content has nothing to build an instance with.
    EXPECT_EQ(type->create, nullptr);
    const sb::FieldInfo* level = type->field("CurrLevelIndex");
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->isStatic);
    // assign returns an error text, empty on success; a static field belongs to no instance, hence
    // the null object.
    EXPECT_EQ(level->assign(nullptr, sb::Value(int64_t{7})), "");
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 7);
    EXPECT_EQ(level->get(nullptr).toString(), "7");
    // 1 << 40 has only zeros in its low 32 bits, so a truncating write would leave 0; the 7 read
    // next shows that a refused value changes nothing.
    EXPECT_NE(level->assign(nullptr, sb::Value(int64_t{1} << 40)), "") << "32-bit only";
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 7);
}

TEST(PrefsKeys, EveryKeyIsOneTheStoreAccepts) {
    for (std::string_view key : PrefsKeys::all())
        EXPECT_TRUE(sb::Store::validKey(key)) << key;
    EXPECT_EQ(PrefsKeys::car(1), "car1");
    EXPECT_EQ(PrefsKeys::car(7), "car7");
    EXPECT_EQ(PrefsKeys::tank(1), "Tank1");
    EXPECT_EQ(PrefsKeys::tank(4), "Tank4");
    // The store's keys stay the ones saved progress already holds: the world keys come from
    // the level table's four worlds.
    EXPECT_EQ(
        PrefsKeys::all(),
        (std::vector<std::string>{"MyPlayers", "PlayerPrice", "Total_Currency", "car1", "car2",
                                  "car3", "car4", "car5", "car6", "car7", "LevelOpen", "Tank1",
                                  "Tank2", "Tank3", "Tank4", "Cash", "GDPRConsentAd", "GM_FPS_D"}));
}

}  // namespace
