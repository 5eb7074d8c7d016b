// A level's opening: the held game, the briefing line, the start button's hand-over to play,
// the direct opening and the typed banner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cameras/SmoothFollow_QVD1.h"
#include "menus/FlowFixture.h"
#include "menus/loadingscreen1.h"
#include "mission/GameDialogs_QVD1.h"
#include "mission/Missions.h"
#include "mission/Start_game.h"
#include "mission/TimeController_QVD1.h"
#include "mission/startmission_QVD1.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Text.h"

namespace {

constexpr int kBriefingScene = 2;
constexpr int kBannerScene = 3;

struct Briefing : ::testing::Test, FlowFixture {
    void open(int level) {
        GlobalScripts::CurrLevelIndex = level;
        load(kBriefingScene);
    }
    TimeController_QVD1& timer() { return only<TimeController_QVD1>(); }
    SmoothFollow_QVD1& follow() { return only<SmoothFollow_QVD1>(); }
    startmission_QVD1& start() { return only<startmission_QVD1>(); }
    sb::SceneObject& dialog() { return object("Briefing"); }
    std::string line() { return object("line").component<sb::Text>()->text; }
    // HUD pieces shown, in the order btn_Paused, timebg, GameControls, rcccanvas.
    std::string hud() {
        std::string s;
        for (const char* name : {"btn_Paused", "timebg", "GameControls", "rcccanvas"})
            s += object(name).activeSelf() ? '1' : '0';
        return s;
    }
};

TEST_F(Briefing, HoldsTheGameAndKeepsTheTimerOffUntilTheStartButton) {
    open(0);
    // The mission start's enable ran at load: time held, and the line that says so.
    EXPECT_EQ(tw->timeScale(), 0);
    EXPECT_TRUE(tw.logged("time0"));

    // The dialog controller's own first run sets time going, but the game stays held: from
    // the end of that first frame on and with the briefing shown a frame later.
    tw.frame();
    EXPECT_EQ(tw->timeScale(), 0);
    tw.frame();
    EXPECT_EQ(tw->timeScale(), 0);
    EXPECT_TRUE(dialog().activeSelf());
    EXPECT_EQ(hud(), "0000");

    // Whatever the time scale, the countdown does not run before the start button.
    for (float scale : {1.0f, 0.0f, 1.0f}) {
        tw->setTimeScale(scale);
        tw.seconds(5);
        EXPECT_FALSE(timer().enabled());
        EXPECT_EQ(timer().timeToCompleteLevel, 0);
        EXPECT_EQ(object("timebg").component<sb::Text>()->text, "");
    }
    EXPECT_TRUE(dialog().activeSelf());
}

// A level behind its briefing, built in code in either load order of the dialog controller and
// the mission start: nothing moves and no play time counts until the start button, while the
// loading panel's real-time countdown still closes it.
TEST(HeldBriefing, NothingPlaysBehindTheBriefingWhicheverStartsFirst) {
    for (bool missionStartFirst : {false, true}) {
        SCOPED_TRACE(missionStartFirst ? "mission start first" : "dialog controller first");
        sb::test::TestWorld tw;
        GlobalScripts::CurrLevelIndex = 5;
        sb::SceneObject& briefing = tw.object("Briefing");
        briefing.setActive(false);
        startmission_QVD1* start = nullptr;
        GameDialogs_QVD1* dialogs = nullptr;
        auto addStart = [&] { start = &tw.add<startmission_QVD1>("MissionStart"); };
        auto addCamera = [&] {
            sb::SceneObject& cam = tw.object("Main Camera");
            cam.setTag("MainCamera");
            dialogs = &cam.add<GameDialogs_QVD1>();
            cam.add<TimeController_QVD1>().setEnabled(false);
        };
        if (missionStartFirst) {
            addStart();
            addCamera();
        } else {
            addCamera();
            addStart();
        }
        start->missionDialoge = &briefing;
        sb::SceneObject& crate = tw.object("crate");
        crate.transform().setPosition({0, 5, 0});
        crate.add<sb::BoxCollider>();
        crate.add<sb::RigidBody>();
        sb::SceneObject& loading = tw.object("LoadingPanel");
        loading.add<loadingscreen1>();
        EXPECT_EQ(tw->timeScale(), 0);

        for (int i = 0; i < 60 * 60; ++i) {
            tw.frame();
            ASSERT_EQ(tw->timeScale(), 0) << "frame " << i;
        }
        EXPECT_TRUE(briefing.activeSelf());
        EXPECT_FLOAT_EQ(crate.transform().position().y, 5) << "nothing moves";
        EXPECT_EQ(dialogs->mtime, 0) << "no play time before the start button";
        EXPECT_FALSE(loading.activeSelf()) << "the loading panel's countdown runs in real time";

        start->StartMission();
        EXPECT_EQ(tw->timeScale(), 1);
        tw.seconds(1);
        EXPECT_EQ(tw->timeScale(), 1);
        EXPECT_LT(crate.transform().position().y, 1) << "play: it falls";
        EXPECT_NEAR(dialogs->mtime, 1, 0.05);
    }
}

TEST_F(Briefing, ShowsTheLineOfTheLevel) {
    struct Case {
        int level;
        const char* line;
    };
    for (const Case& c : {
             Case{0, "Welcome to Mission 1, Destroy 5 Cars to finish your mission."},
             Case{1,
                  "Welcome to Mission 2, Destroy 10 Cars to finish your mission. Tip: Tranform "
                  "Robot to Car."},
             Case{9, "Welcome to Mission 10, Destroy 5 Cars to finish your mission."},
             Case{12, "Get ready."},  // no line: the label keeps its own text
             Case{-3, "Get ready."},
         }) {
        SCOPED_TRACE(c.level);
        open(c.level);
        tw.frames(2);
        EXPECT_EQ(line(), c.line);
        EXPECT_TRUE(dialog().activeSelf());
    }
}

TEST_F(Briefing, StartButtonHandsOverToPlayOnTheChosenRobot) {
    struct Case {
        std::optional<int> myPlayers;
        const char* target;
        float distance, height;
    };
    for (const Case& c : {Case{std::nullopt, "robot 0 cam", 41.12f, 7},
                          Case{1, "robot 1 cam", 41.12f, 7}, Case{2, "robot 2 cam", 41.12f, 7},
                          // A robot the selection never stores has no target of its own: the
                          // camera keeps the player camera.
                          Case{7, "playercam", 0, 0}, Case{-1, "playercam", 0, 0}}) {
        SCOPED_TRACE(c.target);
        sb::Prefs::install(nullptr);
        if (c.myPlayers) sb::Prefs::SetInt("MyPlayers", *c.myPlayers);
        open(12);
        tw.frames(2);
        tw->setTimeScale(0);  // someone held the game meanwhile

        start().StartMission();
        EXPECT_FALSE(dialog().activeSelf());
        EXPECT_TRUE(timer().enabled());
        EXPECT_TRUE(follow().enabled());
        ASSERT_NE(follow().target.get(), nullptr);
        EXPECT_EQ(follow().target->name(), c.target);
        EXPECT_FLOAT_EQ(follow().distance, c.distance);
        EXPECT_FLOAT_EQ(follow().height, c.height);
        EXPECT_EQ(hud(), "1110");
        EXPECT_EQ(tw->timeScale(), 1);
        EXPECT_EQ(
            tw.logged("no camera target for robot " + std::to_string(c.myPlayers.value_or(0))),
            std::string(c.target) == "playercam");

        // The countdown starts with the level's limit (level 12: 20 s).
        tw.seconds(1);
        EXPECT_NEAR(timer().timeToCompleteLevel, 19, 0.05);
    }
}

TEST_F(Briefing, TheHeldFlagOfDialogsIsTheMissionStartsAndOutlivesTheScene) {
    EXPECT_TRUE(startmission_QVD1::again);  // true at process start
    open(0);
    tw.frames(2);
    start().StartMission();
    EXPECT_TRUE(startmission_QVD1::again);  // the mission start does not clear it
    auto& dialogs = only<GameDialogs_QVD1>();
    dialogs.Dia_Paused(true);
    dialogs.Btn_Resume();
    EXPECT_FALSE(startmission_QVD1::again);
    open(0);
    tw.frames(2);
    EXPECT_FALSE(startmission_QVD1::again);  // a scene load does not reset it
}

// The direct opening, built in code: it counts the dialog's enables and disables.
struct EnableProbe : sb::Behaviour {
    int enables = 0, disables = 0;
    void onEnable() override { ++enables; }
    void onDisable() override { ++disables; }
};

TEST(DirectOpening, GoesStraightToPlayOnceAndLeavesTheTimeScale) {
    sb::test::TestWorld tw;
    GlobalScripts::CurrLevelIndex = 3;
    sb::SceneObject& cam = tw.object("Main Camera");
    cam.setTag("MainCamera");
    auto& timer = cam.add<TimeController_QVD1>();
    timer.setEnabled(false);
    auto& follow = cam.add<SmoothFollow_QVD1>();
    follow.setEnabled(false);
    sb::SceneObject& dialog = tw.object("dialogmission");
    dialog.setActive(false);
    auto& probe = dialog.add<EnableProbe>();
    sb::SceneObject& skip = tw.object("skip");
    sb::SceneObject& robot = tw.object("robot");
    auto& label = tw.add<sb::Text>("statement");
    auto& opening = tw.add<Start_game>("opening");
    opening.dialogmission = &dialog;
    opening.animationstopbt = &skip;
    opening.maincam = &robot;
    opening.statementtxt = &label;
    tw->setTimeScale(0);

    tw.frame();
    EXPECT_EQ(label.text, "Welcome to Mission 4, Destroy 20 Cars to finish your mission.");
    EXPECT_FALSE(dialog.activeSelf());
    EXPECT_EQ(probe.enables, 1);
    EXPECT_EQ(probe.disables, 1);
    EXPECT_FALSE(skip.activeSelf());
    EXPECT_TRUE(timer.enabled());
    EXPECT_TRUE(follow.enabled());
    EXPECT_EQ(follow.target.get(), &robot);
    EXPECT_FLOAT_EQ(follow.distance, 41.12f);
    EXPECT_FLOAT_EQ(follow.height, 7);
    EXPECT_FALSE(opening.object().activeSelf());
    EXPECT_EQ(tw->timeScale(), 0);
    tw.frames(5);
    EXPECT_EQ(probe.enables, 1);  // once per scene load
}

TEST(DirectOpening, SkipButtonWithoutItsObjectsStillStartsPlay) {
    sb::test::TestWorld tw;
    sb::SceneObject& cam = tw.object("Main Camera");
    cam.setTag("MainCamera");
    auto& timer = cam.add<TimeController_QVD1>();
    timer.setEnabled(false);
    cam.add<SmoothFollow_QVD1>();
    auto& opening = tw.add<Start_game>("opening");
    tw.frame();
    EXPECT_TRUE(timer.enabled());
    EXPECT_FALSE(opening.object().activeSelf());
}

// The typed banner, built in code: a label, a click source and a long click so that every
// click is still sounding when they are counted.
struct Banner : ::testing::Test {
    sb::test::TestWorld tw;
    sb::Text& label = tw.add<sb::Text>("label");
    sb::AudioSource& source = tw.add<sb::AudioSource>("clicks");
    Missions& banner = tw.add<Missions>("banner");

    void SetUp() override {
        std::string error;
        banner.clip = {"click.wav", sb::AudioClip::fromSamples(
                                        8000, 1, std::vector<float>(8000 * 30, 0.0f), error)};
        banner.missionTextMesh = &label;
        banner.audioSource = &source;
        label.object().setActive(false);
        tw.frame();  // the banner's first run: not in a scene with a message
    }
    int clicks() {
        const sb::AudioMixer* mixer = tw->system<sb::AudioMixer>();
        if (!mixer) return 0;
        int n = 0;
        for (const auto& v : mixer->voices())
            n += v.owner == source.sourceId() && v.oneShot;
        return n;
    }
    // Steps frames until the typing is finished; the number of steps is the clicks.
    void typeToTheEnd() {
        for (int i = 0; i < 60 * 10 && !banner.isMissionTyping; ++i)
            tw.frame();
        ASSERT_TRUE(banner.isMissionTyping);
    }
};

TEST_F(Banner, TypesOneCharacterAStepAndFinishesOnAnExtraStep) {
    label.text = "> ";
    banner.mission1 = "0123456789";
    banner.StartMissionMessage(0.1f, banner.mission1);
    EXPECT_TRUE(label.object().activeSelf());
    tw.seconds(0.55);
    EXPECT_GE(label.text.size(), 2u + 4u);
    EXPECT_LE(label.text.size(), 2u + 5u);
    typeToTheEnd();
    // Appended to what the label showed; ten characters, eleven steps and clicks.
    EXPECT_EQ(label.text, "> 0123456789");
    EXPECT_EQ(banner.l, 10);
    EXPECT_EQ(clicks(), 11);
    tw.seconds(3);
    EXPECT_EQ(clicks(), 11);
    EXPECT_EQ(label.text, "> 0123456789");
}

TEST_F(Banner, TheSecondMessageGoesOnFromWhereTheFirstStopped) {
    banner.mission1 = "abc";
    banner.mission2 = "0123456789";  // short enough that every click is counted
    banner.StartMissionMessage(0.1f, banner.mission1);
    typeToTheEnd();
    banner.StartMissionMessage();
    typeToTheEnd();
    // l was 3: the second message is typed from its fourth character.
    EXPECT_EQ(label.text, "abc3456789");
    EXPECT_EQ(clicks(), 4 + 8);
}

TEST_F(Banner, AMessageLongerThanTheFieldStopsAtTheFieldsEnd) {
    banner.mission1 = "abc";
    banner.StartMissionMessage(0.1f, "a longer message than the field");
    typeToTheEnd();
    EXPECT_EQ(label.text, "abc");
    EXPECT_EQ(banner.l, 3);
    EXPECT_EQ(clicks(), 4);

    // The same for the second message, and for a character index set from outside.
    banner.mission2 = "xy";
    banner.l = 0;
    label.text.clear();
    banner.missionTwo("far too long for the field");
    banner.missionTwo("far too long for the field");
    banner.missionTwo("far too long for the field");
    EXPECT_EQ(label.text, "xy");
    banner.l = -5;
    banner.isMissionTyping = false;
    banner.missionOne("abc");
    EXPECT_TRUE(banner.isMissionTyping);
    EXPECT_EQ(label.text, "xy");
}

TEST_F(Banner, StartingTheFirstMessageAgainStopsTheTypingUnderWay) {
    banner.mission1 = "abcdef";
    banner.StartMissionMessage(0.1f, banner.mission1);
    tw.seconds(0.25);
    banner.StartMissionMessage(0.1f, banner.mission1);
    typeToTheEnd();
    EXPECT_EQ(label.text, "abcdef");  // one typist, not two
}

TEST(BannerScenes, MessagesByBuildIndex) {
    EXPECT_EQ(Missions::messageFor(3),
              "Destroy and eliminate 2 enemy tanks and 2 enemy helicopters.");
    EXPECT_EQ(Missions::messageFor(12),
              "Destroy and eliminate 2 warships, 3 helicopters, 2 jets, 5 tanks, 3 trucks and 6 "
              "riflemen.");
    for (int none : {-1, 0, 2, 13, 40})
        EXPECT_EQ(Missions::messageFor(none), "") << none;
}

TEST(BannerScenes, TheBannerOfBuildIndexThreeTypesItsMessage) {
    FlowFixture flow;
    flow.load(kBannerScene);
    auto& banner = flow.only<Missions>();
    flow.tw.seconds(10);
    EXPECT_TRUE(banner.isMissionTyping);
    EXPECT_EQ(banner.mission1, Missions::messageFor(3));
    EXPECT_EQ(flow.object("label").component<sb::Text>()->text, Missions::messageFor(3));
    EXPECT_TRUE(flow.object("label").activeSelf());
}

}  // namespace
