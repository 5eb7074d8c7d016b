// What content and automation reach by name in the scene flow and the mission opening.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/FlowFixture.h"
#include "platform/core/Reflection.h"

namespace {

// Holds one registered type with the names that must be found on it. They are plain strings, so a
// renamed or dropped registration shows up when the test runs, not when it is built.
struct Names {
    const char* type;
    std::vector<const char*> fields;
    std::vector<const char*> ops;
};

TEST(FlowReflection, EveryNamedFieldAndOperationIsRegistered) {
    const Names table[] = {
        {"StartImagecontroller",
         {"startimage", "AddLoder", "PrivacyObj", "NativeBan", "GameImg", "firstcount"},
         {"On_AgreeButton", "On_PrivacyButton", "On_NativeBanRun", "companyimagefadein",
          "load_gameimage", "gameimagefadein"}},
        {"SplashLoading", {"FillImage", "Percentage"}, {}},
        {"filler", {"Loading", "LoadingText"}, {}},
        {"RadialProgressBar", {"image", "loadingpercent"}, {}},
        {"loadingscreen1",
         {"loadingBar", "currCountdownValue", "coolingDown", "waitTime"},
         {"StartCountdown"}},
        {"env", {"enver"}, {}},
        {"MultiResObject",
         {"MultiresPosition", "MultiresScale", "camera", "DefaultScreenWidth",
          "DefaultScreenHeight", "isBackground"},
         {"ResizeSpriteToScreen"}},
        {"startmission_QVD1",
         {"missionDialoge", "maincam", "statementtxt", "btnsound", "again"},
         {"StartMission", "missionstart"}},
        {"Start_game",
         {"dialogmission", "animationstopbt", "maincam", "statementtxt"},
         {"stopstartanim"}},
        {"Missions",
         {"clip", "mission1", "mission2", "l", "missionTextMesh", "audioSource", "isMissionTyping"},
         {"StartMissionMessage", "DeActiveUIlable", "missionOne", "missionTwo",
          "MissionCorutine2"}},
        {"onenablefailsuccess", {"isInterstitial"}, {}},
    };
    // Checks presence only: types of fields are not compared, and extra registered names do not
    // fail. An unknown type ends the test at once because info is used right after, while missing
    // fields and operations are collected, so one run reports them together.
    for (const auto& t : table) {
        const sb::TypeInfo* info = sb::TypeRegistry::get().find(t.type);
        ASSERT_NE(info, nullptr) << t.type;
        for (const char* f : t.fields)
            EXPECT_NE(info->field(f), nullptr) << t.type << "." << f;
        for (const char* o : t.ops)
            EXPECT_NE(info->op(o), nullptr) << t.type << "." << o;
    }
}

TEST(FlowReflection, TheBriefingRunsThroughItsNames) {
    FlowFixture flow;
    flow.load(2);
    flow.tw.frames(2);
    const auto* type = sb::TypeRegistry::get().find("startmission_QVD1");
    // again is static, so it is assigned without an instance. An empty string from assign() or
    // invoke() means success; otherwise the returned text appears in the failure.
    ASSERT_EQ(type->field("again")->assign(nullptr, sb::Value(false)), "");
    EXPECT_FALSE(startmission_QVD1::again);
    // Goes through the registry but acts on the component in the loaded scene, so the checks below
    // see the real effect: the briefing is hidden and time runs at normal speed.
    ASSERT_EQ(type->op("StartMission")->invoke(flow.only<startmission_QVD1>(), sb::Value()), "");
    EXPECT_FALSE(flow.object("Briefing").activeSelf());
    EXPECT_EQ(flow.tw->timeScale(), 1);
}

}  // namespace
