// The soak run of --monkey on a small chain of fixture scenes: it presses what a player can
// reach, records quitting and web pages instead of doing them, leaves a scene it is stuck in
// for the next one of the build list, repeats itself for a seed, and fails on a failed check
// (here: a scene of the chain that does not load).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "reliability/GameProcess.h"

namespace reliability {
namespace {

using ::testing::HasSubstr;

Ended monkey(const std::string& seconds, const std::string& seed, const std::string& name) {
    const std::string dir = scratchDir("monkey-" + name);
    return runGame({{"--headless", "--content", fixtures("reliability"), "--monkey", seconds,
                     "--seed", seed, "--save-dir", dir + "/save"}});
}

int figure(const std::string& out, const std::string& pattern) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex(pattern))) return -1;
    return std::stoi(m[1]);
}

// What a run did, without the memory figures (which vary from run to run).
std::string actions(const std::string& out) {
    std::string kept;
    std::regex line("monkey: (\\d+|scenes|quits).*\\n");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator();
         ++it)
        kept += it->str();
    return kept;
}

TEST(Monkey, PressesThroughTheChainRecordsQuitsAndPagesAndRepeatsForASeed) {
    // 130 s: the menu, then (stuck there 60 s each) the level and the world selection.
    Ended run = monkey("130", "5", "chain");
    ASSERT_EQ(run.exitCode, 0) << run.all();
    EXPECT_THAT(run.out, HasSubstr("monkey: 130.0 s of game time, 7800 frames"));
    EXPECT_THAT(run.out, HasSubstr("monkey: scenes visited: Menu, Win, Worlds\n"));
    EXPECT_THAT(run.out, HasSubstr("0 assertions, 0 null references, 0 other errors"));
    EXPECT_GT(figure(run.out, "(\\d+) taps"), 0) << run.out;
    // The exit dialog's yes and the two web-page buttons were pressed, and the run went on.
    EXPECT_GT(figure(run.out, "quits recorded (\\d+)"), 0) << run.out;
    EXPECT_GT(figure(run.out, "pages recorded (\\d+)"), 0) << run.out;
    EXPECT_THAT(run.out, HasSubstr("memory "));

    Ended again = monkey("130", "5", "chain-again");
    EXPECT_EQ(actions(again.out), actions(run.out));
    Ended other = monkey("130", "6", "chain-other-seed");
    EXPECT_NE(actions(other.out), actions(run.out));
}

TEST(Monkey, ASceneOfTheChainThatDoesNotLoadFailsTheRunWhichGoesOn) {
    // At 180 s it is the broken scene's turn; the run goes on in the first scene.
    Ended run = monkey("200", "5", "broken");
    EXPECT_EQ(run.exitCode, 1) << run.all();
    EXPECT_THAT(run.out, HasSubstr("could not load Broken: scenes/Broken.json"));
    EXPECT_THAT(run.out, HasSubstr("0 assertions, 0 null references, 1 other errors"));
    EXPECT_THAT(run.out, HasSubstr("monkey: 200.0 s of game time"));
}

}  // namespace
}  // namespace reliability
