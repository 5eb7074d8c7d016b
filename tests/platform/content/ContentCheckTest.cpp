// The content check finds the first bad file of a content folder without running game code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ContentFolder.h"
#include "Probes.h"
#include "platform/content/ContentCheck.h"
#include "platform/core/Log.h"
#include "support/CaseName.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

using ::testing::HasSubstr;

TEST(ContentCheck, AGoodFolderPassesWithoutRunningAnything) {
    setLogEcho(false);
    // The counter is static and may hold counts from earlier tests in the same process. It must
    // still be 0 after the check, which shows that no probe was created from the content.
    test::Probe::created = 0;
    auto result = ContentCheck::run(test::fixture("loader"));
    EXPECT_TRUE(result.ok) << result.error.text();
    EXPECT_EQ(result.filesChecked, 7);  // build list, four scenes, two prefabs
    EXPECT_EQ(test::Probe::created, 0);
}

struct BadFolder {
    const char* what;
    // Path relative to the content folder, then the file's text.
    std::vector<std::pair<std::string, std::string>> files;
    // Names the file and mostly the JSON pointer of the fault, with indexes from 0.
    std::string expected;  // part of the error text
};

class ContentCheckFaults : public ::testing::TestWithParam<BadFolder> {};

TEST_P(ContentCheckFaults, ReportsTheFirstFault) {
    setLogEcho(false);
    // Starts empty, so a case contains only the files it lists and a file left out is really
    // missing.
    test::ContentFolder folder;
    for (auto& [path, text] : GetParam().files)
        folder.write(path, text);
    auto result = ContentCheck::run(folder.root());
    EXPECT_FALSE(result.ok);
    // Only a part is compared, which leaves the rest of the message free to change.
    EXPECT_THAT(result.error.text(), HasSubstr(GetParam().expected));
}

// B has no file, and that is no fault: the cases below that use this list with a good scene A
// expect an error from some other file.
const std::string kBuild = R"({"scenes": [{"name": "A", "file": "scenes/A.json"}, {"name": "B"}]})";
const std::string kScene = R"({"objects": [{"name": "a"}]})";

// Each case plants a single kind of fault, so the expected text does not depend on the order in
// which files are checked. In the duplicate case the second entry, /scenes/1, is blamed, and the
// missing scene file goes unreported.
INSTANTIATE_TEST_SUITE_P(
    Folders, ContentCheckFaults,
    ::testing::Values(
        BadFolder{"no build list", {{"scenes/A.json", kScene}}, "build.json: cannot open"},
        BadFolder{"listed scene missing",
                  {{"build.json", kBuild}},
                  "build.json: /scenes/0/file: no such file: scenes/A.json"},
        BadFolder{"bad scene",
                  {{"build.json", kBuild},
                   {"scenes/A.json", R"({"objects": [{"name": "a", "layer": "x"}]})"}},
                  "scenes/A.json: /objects/0/layer"},
        BadFolder{"scene outside the build list is checked too",
                  {{"build.json", kBuild},
                   {"scenes/A.json", kScene},
                   {"scenes/Spare.json", R"({"objects": [{"name": 3}]})"}},
                  "scenes/Spare.json: /objects/0/name"},
        BadFolder{"prefab no scene uses",
                  {{"build.json", kBuild},
                   {"scenes/A.json", kScene},
                   {"prefabs/p.json", R"({"name": "p", "components": [{"type": "Nope"}]})"}},
                  "prefabs/p.json: /components/0/type: unknown component type"},
        BadFolder{"other JSON that does not parse",
                  {{"build.json", kBuild}, {"scenes/A.json", kScene}, {"config/x.json", "{"}},
                  "config/x.json: parse error at line 1"},
        BadFolder{"duplicate scene name",
                  {{"build.json", R"({"scenes": [{"name": "A"}, {"name": "A"}]})"}},
                  "build.json: /scenes/1/name: scene \"A\" is listed twice"}),
    test::WhatAsName());

}  // namespace
}  // namespace sb
