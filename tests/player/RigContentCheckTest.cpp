// A level rig the transformation controller cannot work with is refused by the content check,
// so a rig without its forms never loads to a level where nothing responds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/content/ContentCheck.h"
#include "platform/content/ContentFolder.h"
#include "platform/core/Log.h"
#include "support/CaseName.h"

namespace sb {
namespace {

using ::testing::HasSubstr;

// The rig's controller with `players` as given ("" leaves the key out), and two forms.
std::string rig(const std::string& players) {
    return R"({"name": "Rig", "children": [
        {"name": "controls", "tag": "controls", "components": [
            {"type": "RoboTransformControler_QVD1")" +
           (players.empty() ? "" : ", \"players\": " + players) + R"(}]},
        {"name": "robot"}, {"name": "car"}]})";
}

struct RigCase {
    const char* what;
    std::string players;
    std::string error;  // part of the error; "" when the rig passes
};

class RigCheck : public ::testing::TestWithParam<RigCase> {};

TEST_P(RigCheck, RefusesARigWithoutItsForms) {
    setLogEcho(false);
    test::ContentFolder folder;
    folder.write("build.json", R"({"scenes": [{"name": "A", "file": "scenes/A.json"}]})");
    folder.write("scenes/A.json", R"({"objects": [{"name": "a"}]})");
    folder.write("prefabs/gameplay/LevelRig.json", rig(GetParam().players));
    auto result = ContentCheck::run(folder.root());
    if (GetParam().error.empty()) {
        EXPECT_TRUE(result.ok) << result.error.text();
        return;
    }
    ASSERT_FALSE(result.ok);
    EXPECT_THAT(result.error.text(), HasSubstr("prefabs/gameplay/LevelRig.json"));
    EXPECT_THAT(result.error.text(), HasSubstr(GetParam().error));
}

INSTANTIATE_TEST_SUITE_P(
    Rigs, RigCheck,
    ::testing::Values(
        RigCase{"forms listed", R"(["/Rig/robot", "/Rig/car"])", ""},
        RigCase{"no players", "",
                "required reference \"players\" of RoboTransformControler_QVD1 is not set"},
        RigCase{"empty players", "[]",
                "required reference \"players\" of RoboTransformControler_QVD1 cannot be empty"},
        RigCase{"a form that is not there", R"(["/Rig/robot", "/Rig/plane"])",
                "/players/1: no object \"/Rig/plane\""}),
    test::WhatAsName());

}  // namespace
}  // namespace sb
