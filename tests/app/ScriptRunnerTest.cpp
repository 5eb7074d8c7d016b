// The automation runner: operands, conditions, commands and how a run ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <streambuf>
#include <vector>

#include "RunnerProbes.h"
#include "app/ScriptRunner.h"
#include "platform/input/Input.h"
#include "platform/packages/joystick/VirtualJoystick.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

using test::RpGauge;
using ::testing::HasSubstr;
using ::testing::Not;
using Status = ScriptRunner::Status;

// Each test gets a new scene, runner and pair of streams. Many expected numbers below follow from
// the values set here, so changing one means going through the cases that read it.
class Runner : public ::testing::Test {
  protected:
    Runner() {
        Prefs::install(nullptr);
        SceneObject& rig = tw.object("rig");
        // This gauge is RpGauge#1 in scripts and the one on the child arm is RpGauge#2, since
        // instances are numbered from 1 in load order.
        g1 = &rig.add<RpGauge>();
        SceneObject& arm = tw.object("arm", &rig);
        // The rig is not moved, so the arm's local and world positions are both 0, 7, 0. A case
        // that moves the rig would have to tell them apart.
        arm.transform().setLocalPosition({0, 7, 0});
        arm.transform().setLocalEulerAngles({0, 30, 0});
        g2 = &arm.add<RpGauge>();
        g2->level = 9;
        g1->level = 2.5f;
        g1->slots = {4, 5, 6};
        g1->offset = {1, 2, 3};
        g1->turn = math::euler(0, 90, 0);
        g1->buddy.reset(&arm);
        g1->twin.reset(g2);
        g1->label = "first";
        // The dot belongs to the object's name, so the path reader cannot simply cut at the first
        // dot: /rig/Sphere.001.position.x must still give 5.
        tw.object("Sphere.001", &rig).transform().setLocalPosition({5, 0, 0});

        SceneObject& hud = tw.object("hud");
        hud.add<Text>().text = "0/5";
        hud.setTag("Hud");
        tw.object("car a").setTag("TrafficCar");
        tw.object("car b").setTag("TrafficCar");
        // The third car has the tag but is inactive, so counting TrafficCar gives 2. Its name has
        // a space, which makes scripts quote its path.
        SceneObject& parked = tw.object("car c");
        parked.setTag("TrafficCar");
        parked.setActive(false);

        keys = &tw.add<test::RpKeys>("keys");
        SceneObject& btn = tw.object("btn");
        button = &btn.add<Button>();
        // A click calls add with 5 on the rig's gauge, so the presses in the click test take its
        // level from 2.5 to 7.5 and then to 12.5.
        button->onClick.target.reset(&rig);
        button->onClick.component = "RpGauge";
        button->onClick.op = "add";
        button->onClick.arg = Value(5);
    }

    // The callback captures this and reads framesRun and frameLimit at each call, so a test can
    // change them after the runner was built.
    ScriptRunner::Host host() {
        ScriptRunner::Host h;
        h.frame = [this] {
            // Returning false tells the runner that the game has ended. With a limit of 5, the
            // sixth call returns false and neither counts nor advances the world; a negative limit
            // never ends it.
            if (frameLimit >= 0 && framesRun >= frameLimit) return false;
            ++framesRun;
            tw.frame();
            return true;
        };
        h.frameTime = tw.frameTime();
        return h;
    }
    // Runs the text as a script called "t", so messages start with "t:" and the line number. The
    // result is 0 for a clean run, 1 for a failure and 2 for an error.
    int script(const std::string& text) {
        std::istringstream in(text);
        return runner.run(in, "t");
    }
    Status line(const std::string& l) { return runner.runLine(l, 1); }

    test::TestWorld tw;
    std::ostringstream out, err;
    int framesRun = 0;
    int frameLimit = -1;
    RpGauge* g1 = nullptr;
    RpGauge* g2 = nullptr;
    test::RpKeys* keys = nullptr;
    Button* button = nullptr;
    // Must stay the last member: members are initialised in the order of declaration, and this one
    // uses tw, out and err. It is also built before the constructor's body fills the scene, so
    // operands are looked up when a line runs.
    ScriptRunner runner{tw.world(), host(), out, err};
};

struct OperandCase {
    const char* operand;
    const char* value;  // as printed, or null for an error
    // Only a part of the message, and read only when value is null.
    const char* error = "";
};

TEST_F(Runner, OperandsReachFieldsThroughReflection) {
    // Names are followed step by step: RpGauge#1.buddy is the arm, .RpGauge is the component on
    // it, and that one's level is 9. A bare RpGauge.level is an error because two objects have
    // one, and slots[3] is out of range because three entries end at index 2.
    const OperandCase cases[] = {
        {"RpGauge#1.level", "2.5"},
        {"RpGauge#2.level", "9"},
        {"RpGauge::total", "0"},
        {"RpGauge#1.slots[1]", "5"},
        {"RpGauge#1.offset.y", "2"},
        {"RpGauge#1.turn.y", "90"},
        {"RpGauge#1.buddy", "\"arm\""},
        {"RpGauge#1.buddy.position.y", "7"},
        {"RpGauge#1.twin.level", "9"},
        {"RpGauge#1.buddy.RpGauge.level", "9"},
        {"RpGauge#1.position", "[0, 0, 0]"},
        {"RpGauge#2.name", "\"arm\""},
        {"/rig/arm.localPosition", "[0, 7, 0]"},
        {"/rig.RpGauge.slots", "[4, 5, 6]"},
        {"/rig/Sphere.001.position.x", "5"},
        {"/hud.Text.text", "\"0/5\""},
        {"Text.text", "\"0/5\""},
        {"RpGauge#2.eulerAngles.y", "30"},
        {"/rig/arm.eulerAngles.y", "30"},
        {"RpGauge.level", nullptr, "2 objects have a RpGauge"},
        {"RpGauge#3.level", nullptr, "there are only 2"},
        {"RpGauge#0.level", nullptr, "counting from 1"},
        {"RpGauge#1.slots[3]", nullptr, "out of range (3 entries)"},
        {"RpGauge#1.none.x", nullptr, "null reference"},
        {"RpGauge#1.level.x", nullptr, "cannot take .x of a number"},
        {"RpGauge#1.nofield", nullptr, "has no field, member or component \"nofield\""},
        {"RpGauge::level", nullptr, "no class-wide field"},
        {"Nope.x", nullptr, "unknown type Nope"},
        {"/rig/missing", nullptr, "no object at /rig/missing"},
        {"/rig.Text", nullptr, "/rig has no Text"},
        {"RpGauge#1.slots[x]", nullptr, "expected [index]"},
        {"3.x", nullptr, "starts with a type name or an object path"},
    };
    OperandResolver resolver(tw.world());
    for (const auto& c : cases) {
        Operand x;
        std::string error;
        bool ok = resolver.resolve(c.operand, x, error);
        if (c.value) {
            EXPECT_TRUE(ok) << c.operand << ": " << error;
            // Values are compared as printed, so a string keeps its quotes while a number has no
            // trailing zeros.
            EXPECT_EQ(x.value.toString(), c.value) << c.operand;
        } else {
            EXPECT_FALSE(ok) << c.operand;
            EXPECT_THAT(error, HasSubstr(c.error)) << c.operand;
        }
    }
}

TEST_F(Runner, OperandsFindInactiveObjectsAndKeptOnes) {
    g2->object().setActive(false);
    // The kept object has no gauge and so takes no number. The rig stays 1, the inactive arm 2,
    // and the gauge on the second keeper becomes 3.
    tw->keepAcrossLoads(tw.object("keeper"));
    tw.object("keeper").add<RpGauge>().level = 4;  // a second "keeper", in the test scene
    OperandResolver resolver(tw.world());
    Operand x;
    std::string error;
    ASSERT_TRUE(resolver.resolve("RpGauge#2.level", x, error)) << error;
    EXPECT_EQ(x.value.toString(), "9") << "inactive objects count, in load order";
    ASSERT_TRUE(resolver.resolve("RpGauge#3.level", x, error)) << error;
    EXPECT_EQ(x.value.toString(), "4");
}

// The two results are separate: an expectation that does not hold still returns Ok, because the
// run goes on, and shows only in failed. Error is for a line that could not be judged.
struct ConditionCase {
    const char* condition;
    Status status;
    bool failed;  // an expectation that ran and did not hold
};

TEST_F(Runner, ConditionsHoldFailOrAreErrors) {
    // Tank2 is left unset on purpose, since its case expects a missing key to read as 0.
    Prefs::SetInt("Tank1", 2);
    // Equality of numbers allows a small difference: 2.50005 passes against 2.5, but 2.6 does not
    // until "~ 0.2" widens the margin. A log text must match the whole line, so "levelopen" misses
    // "levelopen2" while "levelopen*" finds it.
    const ConditionCase cases[] = {
        {"value RpGauge#1.level == 2.5", Status::Ok, false},
        {"value RpGauge#1.level == 2.50005", Status::Ok, false},
        {"value RpGauge#1.level == 2.6", Status::Ok, true},
        {"value RpGauge#1.level == 2.6 ~ 0.2", Status::Ok, false},
        {"value RpGauge#1.level < 2.5", Status::Ok, true},
        {"value RpGauge#1.level <= 2.5", Status::Ok, false},
        {"value RpGauge#1.level > 2", Status::Ok, false},
        {"value RpGauge#1.level >= 3", Status::Ok, true},
        {"value RpGauge#1.level != 2.5", Status::Ok, true},
        {"value RpGauge#1.on == false", Status::Ok, false},
        {"value RpGauge#1.label == first", Status::Ok, false},
        {"value RpGauge#1.label == \"first\"", Status::Ok, false},
        {"value RpGauge#1.buddy == arm", Status::Ok, false},
        {"value RpGauge#1.none == null", Status::Ok, false},
        {"value RpGauge#1.buddy == null", Status::Ok, true},
        {"value RpGauge::total == 0", Status::Ok, false},
        {"text /hud == \"0/5\"", Status::Ok, false},
        {"text /hud.Text == \"1/5\"", Status::Ok, true},
        {"active /rig/arm == true", Status::Ok, false},
        {"active \"/car c\" == true", Status::Ok, true},
        {"activeself \"/car c\" == false", Status::Ok, false},
        {"enabled RpGauge#2 == true", Status::Ok, false},
        {"scene == Test", Status::Ok, false},
        {"scene != Test", Status::Ok, true},
        {"buildindex == 0", Status::Ok, false},
        {"timescale == 1", Status::Ok, false},
        {"prefs Tank1 == 2", Status::Ok, false},
        {"prefs Tank2 == 0", Status::Ok, false},
        {"count TrafficCar == 2", Status::Ok, false},
        {"count TrafficCar >= 3", Status::Ok, true},
        {"log \"levelopen2\"", Status::Ok, false},
        {"log \"levelopen*\"", Status::Ok, false},
        {"log \"levelopen\"", Status::Ok, true},
        {"nolog \"misionfail\"", Status::Ok, false},
        {"nolog \"level*\"", Status::Ok, true},
        // Not conditions, or not about what they name: errors, never a pass or a failure.
        {"value RpGauge#1.slots == 3", Status::Error, false},
        {"value RpGauge#1.missing == 3", Status::Error, false},
        {"value RpGauge#1.level == fast", Status::Error, false},
        {"value RpGauge#1.level === 3", Status::Error, false},
        {"value RpGauge#1.level == 3 ~", Status::Error, false},
        {"scene < City", Status::Error, false},
        {"active /rig == 3", Status::Error, false},
        {"enabled /rig == true", Status::Error, false},
        {"text /rig == \"x\"", Status::Error, false},
        {"text /hud > 3", Status::Error, false},
        {"prefs bad/key == 1", Status::Error, false},
        {"log", Status::Error, false},
        {"wobble == 1", Status::Error, false},
        {"", Status::Error, false},
    };
    for (const auto& c : cases) {
        // A failure stays set on its runner, so each case needs its own; with a shared one, every
        // case after the first failure would read as failed.
        ScriptRunner fresh(tw.world(), host(), out, err);
        sb::log("levelopen2");  // logs count from the start of the run
        EXPECT_EQ(fresh.runLine(std::string("expect ") + c.condition, 1), c.status) << c.condition;
        EXPECT_EQ(fresh.anyFailed(), c.failed) << c.condition;
    }
}

// The fixture's runner was built before the line is logged and late after it, so the same line
// exists for the first and not for the second. Moving the log call would break one of the two.
TEST_F(Runner, LogLinesCountFromTheStartOfTheRun) {
    sb::log("misionsucess");
    ScriptRunner late(tw.world(), host(), out, err);
    EXPECT_EQ(line("expect log \"misionsucess\""), Status::Ok);
    EXPECT_EQ(late.runLine("expect nolog \"misionsucess\"", 1), Status::Ok);
    EXPECT_FALSE(runner.anyFailed());
    EXPECT_FALSE(late.anyFailed());
}

TEST_F(Runner, AFailedExpectationSaysWhatItSawAndTheRunGoesOn) {
    int code = script("expect value RpGauge#2.level == 3\nset RpGauge::total 7\n");
    EXPECT_EQ(code, 1);
    EXPECT_THAT(err.str(), HasSubstr("t:1: expect value RpGauge#2.level == 3 failed: saw 9"));
    EXPECT_EQ(RpGauge::total, 7) << "the lines after a failed expectation still run";
}

TEST_F(Runner, AnythingNotUnderstoodEndsTheRunWithAnError) {
    // Counts must be whole and not negative, times must be finite, not negative and below a limit
    // that 1e9 exceeds, and until needs its within. A command word in quotes is not taken as a
    // command.
    const char* bad[] = {"jump 3",
                         "frames",
                         "frames -1",
                         "frames 2.5",
                         "wait soon",
                         "key NoSuchKey",
                         "call RpGauge#1",
                         "call Nope.x",
                         "print",
                         "dump now",
                         "set RpGauge#1",
                         "until value RpGauge#1.level == 1",
                         "\"frames\" 1",
                         "frames \"1",
                         "stick nobody 0 1",
                         "click /rig",
                         "screenshot x.png",
                         "wait nan",
                         "wait 1e9",
                         "wait -0.5",
                         "until value RpGauge#1.ticks > 1 within 1e9",
                         "until value RpGauge#1.ticks > 1 within nan"};
    for (const char* l : bad) {
        // The total is static and outlives each runner, so it is cleared for every case. If the
        // second line ran, it would become 1.
        RpGauge::total = 0;
        std::ostringstream e;
        // A separate error stream keeps the message of one bad line from satisfying the check of
        // the next.
        ScriptRunner r(tw.world(), host(), out, e);
        std::istringstream in(std::string(l) + "\nset RpGauge::total 1\n");
        EXPECT_EQ(r.run(in, "t"), 2) << l;
        EXPECT_THAT(e.str(), HasSubstr("t:1: error: ")) << l;
        EXPECT_EQ(RpGauge::total, 0) << l << ": nothing after an error runs";
    }
}

TEST_F(Runner, FramesWaitAndCommentsAdvanceExactly) {
    EXPECT_EQ(script("# a comment\n\nframes 3   # three\nwait 0.5\nwait 0\n"), 0);
    // Half a second is 30 frames of 1/60 s, added to the 3 asked for. The comment, the blank line
    // and "wait 0" run none.
    EXPECT_EQ(framesRun, 3 + 30);
    EXPECT_EQ(g1->ticks, 33);
}

TEST_F(Runner, KeyIsDownInTheNextFrameAndUpInTheOneAfter) {
    EXPECT_EQ(line("key Escape"), Status::Ok);
    // The probe adds one entry per frame, so two entries also show that the key command ran
    // exactly two frames, one for the press and one for the release.
    EXPECT_EQ(keys->frames, (std::vector<std::string>{"down", "up"}));
    // Here keydown and keyup run no frame themselves: the two frames after the press give "down"
    // and "held", and the one after the release gives "up". The name esc works like Escape.
    EXPECT_EQ(script("keydown esc\nframes 2\nkeyup Escape\nframes 1\n"), 0);
    EXPECT_EQ(keys->frames, (std::vector<std::string>{"down", "up", "down", "held", "up"}));
}

TEST_F(Runner, ClickPressesAndReleasesTheButtonOverOneFrame) {
    EXPECT_EQ(line("click /btn"), Status::Ok);
    EXPECT_EQ(framesRun, 1);
    EXPECT_FLOAT_EQ(g1->level, 7.5f);
    // Naming the object or its Button component reaches the same control, so the level rises by
    // another 5.
    EXPECT_EQ(line("click /btn.Button"), Status::Ok);
    EXPECT_FLOAT_EQ(g1->level, 12.5f);

    button->interactable = false;
    // Unlike a failed expectation, a failed click stops the script: the code is 1 and the second
    // line does not run.
    EXPECT_EQ(script("click /btn\nset RpGauge::total 1\n"), 1);
    EXPECT_THAT(err.str(), HasSubstr("hidden, switched off or not interactable"));
    EXPECT_EQ(RpGauge::total, 0) << "a failed click ends the run";
    button->interactable = true;
    button->object().setActive(false);
    // An inactive button fails in the same way, and the level stays at 12.5 because onClick was
    // not called.
    EXPECT_EQ(line("click /btn"), Status::Failed);
    EXPECT_FLOAT_EQ(g1->level, 12.5f);
}

TEST_F(Runner, CallRunsBoundOperationsWithTheirArgument) {
    // The calls build on each other: 2.5 + 3 is 5.5, then times 0.5 is 2.75, until reset brings it
    // to 0. Reordering them changes the expected values.
    EXPECT_EQ(line("call RpGauge#1.add 3"), Status::Ok);
    EXPECT_FLOAT_EQ(g1->level, 5.5f);
    EXPECT_EQ(line("call RpGauge#1.scale 0.5"), Status::Ok);
    EXPECT_FLOAT_EQ(g1->level, 2.75f);
    EXPECT_EQ(line("call RpGauge#1.toggle true"), Status::Ok);
    EXPECT_TRUE(g1->on);
    EXPECT_EQ(line("call RpGauge#1.setLabel \"two words\""), Status::Ok);
    EXPECT_EQ(g1->label, "two words");
    EXPECT_EQ(line("call RpGauge#1.setLabel car"), Status::Ok);
    EXPECT_EQ(g1->label, "car");
    // The operation takes a SceneObject pointer, so the path is resolved to the object before the
    // call.
    EXPECT_EQ(line("call RpGauge#1.adopt /rig/arm"), Status::Ok);
    EXPECT_EQ(g1->adopted.get(), &g2->object());
    EXPECT_EQ(line("call /rig.reset"), Status::Ok) << "an object: the component that has it";
    EXPECT_FLOAT_EQ(g1->level, 0.0f);
    EXPECT_EQ(framesRun, 0) << "call runs now, between frames";

    // In turn: an unknown operation, a word for a whole number, a fraction for a whole number, an
    // argument where none is taken, and none where one is needed. 1.5 is refused rather than cut
    // to 1.
    EXPECT_EQ(line("call RpGauge#1.nope"), Status::Error);
    EXPECT_EQ(line("call RpGauge#1.add many"), Status::Error);
    EXPECT_EQ(line("call RpGauge#1.add 1.5"), Status::Error);
    EXPECT_EQ(line("call RpGauge#1.reset 1"), Status::Error);
    EXPECT_EQ(line("call RpGauge#1.add"), Status::Error);
    // A fault in the game's own code is logged, as a button press would have it.
    EXPECT_EQ(line("call RpGauge#1.boom"), Status::Ok);
    EXPECT_TRUE(tw.logged("error in RpGauge.boom: boom"));
}

TEST_F(Runner, SetWritesFieldsPartsReferencesAndPrefs) {
    // Writing one part leaves the others alone: the second gauge's offset starts at zero and
    // becomes 0, 9, 0, and only the first slot changes. Brackets set a whole vector, and null
    // clears a reference.
    const char* lines[] = {"set RpGauge#1.level 7.5",
                           "set RpGauge#1.offset [4, 5, 6]",
                           "set RpGauge#2.offset.y 9",
                           "set RpGauge#1.slots[0] 42",
                           "set RpGauge::total 3",
                           "set RpGauge#1.buddy /hud",
                           "set RpGauge#1.twin null",
                           "set /rig/arm.position [1, 1, 1]",
                           "set RpGauge#1.turn [0, 45, 0]",
                           "set RpGauge#1.label \"a b\"",
                           "set prefs Tank2 4"};
    for (const char* l : lines)
        EXPECT_EQ(line(l), Status::Ok) << l << ": " << err.str();
    EXPECT_FLOAT_EQ(g1->level, 7.5f);
    EXPECT_EQ(g1->offset, Vec3(4, 5, 6));
    EXPECT_EQ(g2->offset, Vec3(0, 9, 0));
    EXPECT_EQ(g1->slots, (std::vector<int>{42, 5, 6}));
    EXPECT_EQ(RpGauge::total, 3);
    EXPECT_EQ(g1->buddy.get(), tw->find("hud"));
    EXPECT_FALSE(g1->twin);
    EXPECT_NEAR(g2->transform().position().y, 1, 1e-5);
    // The angle is stored as a quaternion and turned back, so it is compared with a tolerance.
    EXPECT_NEAR(math::eulerAngles(g1->turn).y, 45, 1e-3);
    EXPECT_EQ(g1->label, "a b");
    EXPECT_EQ(Prefs::GetInt("Tank2"), 4);

    // A value that does not fit is refused, not bent to fit: 99999999999 is too large for a 32-bit
    // integer, 1.5 and -0.25 are not whole, two numbers do not fill a Vec3, and /hud has no
    // RpGauge for twin to point at.
    const char* bad[] = {"set RpGauge#1.level fast",    "set RpGauge#2.name x",
                         "set RpGauge#1.offset [1, 2]", "set prefs bad/key 1",
                         "set prefs Tank2 99999999999", "set RpGauge#1.twin /hud",
                         "set RpGauge#1.slots [1, ",    "set RpGauge#1.label two words",
                         "set RpGauge::total 1.5",      "set RpGauge#1.slots[0] -0.25",
                         "set RpGauge#1.slots [1, 2.5]"};
    for (const char* l : bad)
        EXPECT_EQ(line(l), Status::Error) << l;
}

TEST_F(Runner, PrintWritesOneJsonLineAndDumpTheTree) {
    EXPECT_EQ(script("print RpGauge#1.offset\nprint RpGauge#1.buddy\nprint RpGauge#1.none\n"
                     "print /hud.Text.text\nprint RpGauge#1.slots\n"),
              0);
    // The key is the operand as the script wrote it. Parts of a vector print as 1.0 because they
    // are floats, while the integer slots print without a point.
    EXPECT_EQ(out.str(),
              "{\"RpGauge#1.offset\":[1.0,2.0,3.0]}\n{\"RpGauge#1.buddy\":\"arm\"}\n"
              "{\"RpGauge#1.none\":null}\n{\"/hud.Text.text\":\"0/5\"}\n"
              "{\"RpGauge#1.slots\":[4,5,6]}\n");
    // The stream collects everything printed, so it is emptied here and again before the described
    // dump; otherwise older text could satisfy or spoil the checks.
    out.str("");
    EXPECT_EQ(line("dump"), Status::Ok);
    EXPECT_THAT(out.str(), HasSubstr("scene \"Test\" (build index 0, active)"));
    EXPECT_THAT(out.str(), HasSubstr("  \"rig\" active\n    [RpGauge]\n      level = 2.5\n"));
    EXPECT_THAT(out.str(), HasSubstr("\"car c\" tag=TrafficCar inactive"));

    // Descriptions only on request, so the plain dump that scripts and traces compare stays
    // as it was; a field without one gets no comment.
    EXPECT_THAT(out.str(), Not(HasSubstr("  # ")));
    out.str("");
    EXPECT_EQ(line("dump --describe"), Status::Ok);
    // The level was registered with a description and ticks without one, so the ticks line begins
    // right after the level's comment.
    EXPECT_THAT(out.str(), HasSubstr("      level = 2.5  # How full the gauge is\n      ticks = "));
    EXPECT_EQ(line("dump --describe now"), Status::Error);
    // In quotes the word is plain text and not the option, so dump rejects it as it does any other
    // word.
    EXPECT_EQ(line("dump \"--describe\""), Status::Error);
}

// The command and condition tables give the help and the errors alike, so neither can leave
// a command out.
TEST_F(Runner, HelpAndTheUnknownWordErrorsComeFromTheSameTables) {
    EXPECT_EQ(line("help"), Status::Ok);
    const std::string help = out.str();
    EXPECT_THAT(help, HasSubstr("frames N                              run N frames\n"));
    EXPECT_THAT(help, HasSubstr("focus off|on"));
    EXPECT_THAT(help, HasSubstr("dump [--describe]"));
    EXPECT_THAT(help, HasSubstr("conditions:\n  scene == NAME"));
    EXPECT_THAT(help, HasSubstr("  nolog \"LINE\""));
    EXPECT_THAT(help, HasSubstr("  comparisons: == != < <= > >=\n"));
    EXPECT_EQ(line("help me"), Status::Error);

    EXPECT_EQ(line("jump 3"), Status::Error);
    // The whole list is compared, so adding, renaming or moving a command means changing this text
    // as well.
    EXPECT_THAT(err.str(), HasSubstr("unknown command \"jump\" (frames, wait, click, call, key, "
                                     "keydown, keyup, stick, mouse, focus, expect, until, set, "
                                     "print, dump, screenshot, help)"));
    EXPECT_EQ(line("expect colour == red"), Status::Error);
    EXPECT_THAT(err.str(), HasSubstr("unknown condition \"colour\" (scene, buildindex, timescale, "
                                     "text, active, activeself, enabled, value, prefs, count, "
                                     "log, nolog)"));
    EXPECT_EQ(line("expect timescale >> 1"), Status::Error);
    EXPECT_THAT(err.str(), HasSubstr("unknown comparison \">>\" (==, !=, <, <=, >, >=)"));
}

// What `expect` reads besides operands prints under the same words: the scene, its build index,
// the time scale, a store key, a count of active objects with a tag, and whether an object is
// active (in the tree, or itself) and a component enabled.
TEST_F(Runner, PrintReadsWhatExpectReads) {
    // One half is exact in binary, so it prints as 0.5 without rounding.
    tw.world().setTimeScale(0.5f);
    EXPECT_EQ(script("set prefs Tank2 3\nprint scene\nprint buildindex\nprint timescale\n"
                     "print prefs Tank2\nprint prefs Tank3\nprint count TrafficCar\n"
                     "print count Nobody\nprint active \"/car c\"\nprint activeself /rig\n"
                     "print enabled RpGauge#1\n"),
              0)
        << err.str();
    // The quotes around a path are gone from the key, as the line's words hold only what was
    // inside them. The unset Tank3 and the unused tag both give 0 and not an error.
    EXPECT_EQ(out.str(),
              "{\"scene\":\"Test\"}\n{\"buildindex\":0}\n{\"timescale\":0.5}\n"
              "{\"prefs Tank2\":3}\n{\"prefs Tank3\":0}\n{\"count TrafficCar\":2}\n"
              "{\"count Nobody\":0}\n{\"active /car c\":false}\n{\"activeself /rig\":true}\n"
              "{\"enabled RpGauge#1\":true}\n");
    // A missing or surplus word, a store key with a slash, a number where an object is wanted, an
    // object where a component is wanted and an unknown path are all errors.
    for (const char* l :
         {"print prefs", "print prefs no/key", "print count", "print scene now",
          "print timescale 1", "print prefs Tank1 Tank2", "print active",
          "print active RpGauge#1.level", "print enabled /hud", "print active /nowhere"})
        EXPECT_EQ(line(l), Status::Error) << l;
}

// Where a finger goes to touch a control: the centre of its rectangle in window pixels (y
// down, as touches come), following the window's size; null once it is not shown.
TEST_F(Runner, ScreenCenterIsWhereAFingerTouchesTheControl) {
    SceneObject& canvas = tw.object("Canvas");
    canvas.add<Canvas>();
    SceneObject& pad = tw.object("Pad", &canvas);
    // 200 x 80 reference pixels, its bottom-left corner 100 right of and 40 above the canvas's.
    pad.add<UiRect>().place(Vec2(0), Vec2(100, 40), Vec2(200, 80), Vec2(0));
    Input::of(tw.world()).setScreenSize(800, 480);
    EXPECT_EQ(line("frames 1"), Status::Ok);
    EXPECT_EQ(line("print /Canvas/Pad.screenCenter"), Status::Ok) << err.str();
    // Twice the window size doubles both numbers, to 400 and 800. A frame runs before the value is
    // read again.
    Input::of(tw.world()).setScreenSize(1600, 960);
    EXPECT_EQ(line("frames 1"), Status::Ok);
    EXPECT_EQ(line("print /Canvas/Pad.screenCenter"), Status::Ok);
    pad.setActive(false);
    EXPECT_EQ(line("print /Canvas/Pad.screenCenter"), Status::Ok);
    EXPECT_EQ(out.str(),
              "{\"/Canvas/Pad.screenCenter\":[200.0,400.0]}\n"
              "{\"/Canvas/Pad.screenCenter\":[400.0,800.0]}\n"
              "{\"/Canvas/Pad.screenCenter\":null}\n");
    // The centre is worked out from the layout, so it can be read but not set.
    EXPECT_EQ(line("set /Canvas/Pad.screenCenter [1, 2]"), Status::Error);
}

// Text that is not valid UTF-8 (a script may write any bytes) prints with each bad byte as
// \xHH, and valid text beside it as it is.
TEST_F(Runner, PrintEscapesBytesThatAreNotUtf8) {
    // The first two bytes are a valid character, E9 lacks its continuation bytes, and FF never
    // occurs in UTF-8. ED A0 80 would encode a surrogate, which UTF-8 forbids, so all three bytes
    // are escaped; the last four form one valid character.
    EXPECT_EQ(script("set /hud.Text.text \"\xc3\xa9t\xe9\xff\xed\xa0\x80\xf0\x9f\x98\x80\"\n"
                     "print /hud.Text.text\n"),
              0)
        << err.str();
    // The printed line has two backslashes before each x, because JSON escapes the one that the
    // text holds. A JSON reader gets \xE9 back.
    EXPECT_EQ(out.str(),
              "{\"/hud.Text.text\":\"\xc3\xa9t\\\\xE9\\\\xFF\\\\xED\\\\xA0\\\\x80"
              "\xf0\x9f\x98\x80\"}\n");
}

// Hands out one "frames 1" line per read and notes how many frames had run by then; after
// `lines` lines the read fails as a failing disk does.
class TrickleBuf : public std::streambuf {
  public:
    // The frame count is kept by reference, so each read sees its current value; a copy would note
    // the same number every time.
    TrickleBuf(int lines, const int& frames) : lines_(lines), frames_(frames) {}
    std::vector<int> framesAtRead;

  protected:
    // The stream calls this when its buffer is used up. Each call offers a single line, so a
    // runner that read ahead would show up as a repeated frame count.
    int_type underflow() override {
        if (static_cast<int>(framesAtRead.size()) == lines_) {
            // The runner's message ends with the system's text for errno, so the cause has to be
            // set before the end is reported. Without it the failure would look like an ordinary
            // end of the script.
            errno = EIO;
            return traits_type::eof();
        }
        framesAtRead.push_back(frames_);
        // The last byte is the string's terminator and is left out of the readable range, so the
        // stream sees nine characters ending in a newline.
        setg(line_, line_, line_ + sizeof line_ - 1);
        return traits_type::to_int_type(line_[0]);
    }

  private:
    int lines_;
    const int& frames_;
    char line_[10] = "frames 1\n";
};

TEST_F(Runner, LinesRunAsTheyAreReadAndAReadErrorEndsTheRun) {
    TrickleBuf buf(3, framesRun);
    std::istream in(&buf);
    EXPECT_EQ(runner.run(in, "t"), 2);
    EXPECT_EQ(buf.framesAtRead, (std::vector<int>{0, 1, 2})) << "each line runs before the next";
    EXPECT_THAT(err.str(), HasSubstr("t:4: error: cannot read the script (Input/output error)"));

    err.str("");
    // The text has no newline, so it is one line of 70000 characters, above the limit of 65536.
    // Line numbers start again at 1 for the new run.
    std::istringstream endless(std::string(70'000, 'x'));
    EXPECT_EQ(runner.run(endless, "t"), 2);
    EXPECT_THAT(err.str(), HasSubstr("t:1: error: a line longer than 65536 characters"));
}

TEST_F(Runner, UntilRunsFramesUntilItHoldsOrTheTimeIsUp) {
    // The gauge counts one tick per frame from 0, so the tenth frame makes the condition true,
    // well inside the 60 frames that one second allows.
    EXPECT_EQ(line("until value RpGauge#1.ticks >= 10 within 1"), Status::Ok);
    EXPECT_EQ(framesRun, 10) << "checked before every frame, done as soon as it holds";
    EXPECT_EQ(line("until value RpGauge#1.ticks >= 10 within 0"), Status::Ok);
    EXPECT_EQ(framesRun, 10) << "already true: no frame";

    EXPECT_EQ(script("until value RpGauge#1.ticks > 1000 within 0.5\nset RpGauge::total 1\n"), 1);
    // Half a second adds 30 frames to the 10 already run, so ticks stands at 40, the value the
    // message reports. The failed until also ends the script, which leaves the total at 0.
    EXPECT_EQ(framesRun, 10 + 30);
    EXPECT_THAT(err.str(), HasSubstr("until value RpGauge#1.ticks > 1000 within 0.5 failed: still "
                                     "not so after 0.5 s; saw 40"));
    EXPECT_EQ(RpGauge::total, 0);
}

TEST_F(Runner, UntilCountsUnscaledTime) {
    // Scaled time stands still here, so a limit measured in it would never be reached. In unscaled
    // time 0.25 s is 15 frames.
    tw->setTimeScale(0);
    EXPECT_EQ(line("until timescale == 1 within 0.25"), Status::Failed);
    EXPECT_EQ(framesRun, 15);
}

TEST_F(Runner, StickHoldsAndReleasesANamedStick) {
    auto& stick = tw.add<VirtualJoystick>("stick");
    // The command finds the stick by its own name, not by the name of its object, which is
    // "stick". The hold and the release both show at once, without a frame between.
    EXPECT_EQ(line("stick playerjoystick 0 1"), Status::Ok);
    EXPECT_TRUE(stick.held());
    EXPECT_EQ(line("stick playerjoystick release"), Status::Ok);
    EXPECT_FALSE(stick.held());
    EXPECT_EQ(line("stick other 0 1"), Status::Error);
    EXPECT_EQ(line("stick playerjoystick up"), Status::Error);
    // The second stick has the same default name, so the command can no longer tell which is meant
    // and must refuse instead of picking one.
    tw.add<VirtualJoystick>("stick 2");
    EXPECT_EQ(line("stick playerjoystick 1 0"), Status::Error) << "two sticks of that name";
}

TEST_F(Runner, MouseDragsTheMouseAsTheWindowWould) {
    Input& input = Input::of(tw.world());
    EXPECT_EQ(line("mouse down 100 200"), Status::Ok);
    // The mouse lines run no frame, so each is followed by one before the input is read.
    EXPECT_EQ(line("frames 1"), Status::Ok);
    EXPECT_TRUE(input.getPointerButton(0));
    EXPECT_EQ(input.pointerPosition(), Vec2(100, 200));
    EXPECT_EQ(line("mouse move 160 180.5"), Status::Ok);
    EXPECT_EQ(line("frames 1"), Status::Ok);
    // The step is measured from the last position: 160 - 100 is 60 and 180.5 - 200 is -19.5. The
    // touch made from the mouse must report the same step.
    EXPECT_EQ(input.pointerDelta(), Vec2(60, -19.5f));
    ASSERT_EQ(input.touchCount(), 1) << "the mouse is a touch while its button is held";
    EXPECT_EQ(input.touch(0).deltaPosition, Vec2(60, -19.5f));
    EXPECT_EQ(line("mouse up 160 180.5"), Status::Ok);
    EXPECT_EQ(line("frames 1"), Status::Ok);
    EXPECT_FALSE(input.getPointerButton(0));
    for (const char* bad : {"mouse", "mouse down", "mouse down 1", "mouse press 1 2",
                            "mouse down x 2", "mouse move 1 2 3"})
        EXPECT_EQ(line(bad), Status::Error) << bad;
}

TEST_F(Runner, AGameThatEndsBeforeTheScriptIsAFailure) {
    frameLimit = 5;
    // The sixth frame is refused while an expect line is still to come, so the result is 1.
    EXPECT_EQ(script("frames 10\nexpect scene == Test\n"), 1);
    EXPECT_THAT(err.str(), HasSubstr("the game ended before the script did"));
    // The count starts again, so this run also stops after 5 of its 10 frames. Only blank lines
    // and comments are left by then, so it passes with 0.
    framesRun = 0;
    EXPECT_EQ(script("# quits at the end\nframes 10\n\n# nothing more\n"), 0);
}

TEST(RunnerRepeats, SameSeedAndScriptGiveTheSameRun) {
    // Everything, from the world to the streams, is made anew for each call, so the seed is the
    // only thing that differs between runs.
    auto runOnce = [](uint64_t seed) {
        setLogEcho(false);
        World world(seed);
        Scene& s = world.createScene("Dice", 0);
        world.startScene(s);
        world.createObject("dice").add<test::RpDice>();
        std::ostringstream out, err;
        ScriptRunner::Host h;
        h.frame = [&] {
            world.frame(1.0f / 60);
            return true;
        };
        ScriptRunner r(world, h, out, err);
        // The value is printed after 3 frames and again after a second more, so the comparison
        // covers a longer stretch of draws than one print would.
        std::istringstream in("frames 3\nprint RpDice.value\nwait 1\nprint RpDice.value\n");
        EXPECT_EQ(r.run(in, "dice"), 0) << err.str();
        return out.str();
    };
    const std::string a = runOnce(7);
    EXPECT_EQ(a, runOnce(7));
    EXPECT_NE(a, runOnce(8));
}

TEST(ScriptLine, WordsQuotesAndComments) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    // A # starts a comment only at the beginning of a word: Type#2.field keeps its own, and so
    // does quoted text. A quoted part joins what touches it, so the quoted path and .position.y
    // make one word.
    const Case cases[] = {
        {"expect text X == \"0/5\"", {"expect", "text", "X", "==", "0/5"}},
        {"print Type#2.field  # the second", {"print", "Type#2.field"}},
        {"  # only a comment", {}},
        {"set X \"say \\\"hi\\\"\"", {"set", "X", "say \"hi\""}},
        {"expect active \"/Main Camera\".position.y",
         {"expect", "active", "/Main Camera.position.y"}},
        {"log \"#not a comment\"", {"log", "#not a comment"}},
    };
    for (const auto& c : cases) {
        std::vector<ScriptToken> t;
        std::string error;
        ASSERT_TRUE(ScriptLine::split(c.line, t, error)) << c.line;
        std::vector<std::string> words;
        for (auto& w : t)
            words.push_back(w.text);
        EXPECT_EQ(words, c.words) << c.line;
    }
    std::vector<ScriptToken> t;
    std::string error;
    // A quote left open makes split return false. The message has no script name or line number,
    // since split is given only the line.
    EXPECT_FALSE(ScriptLine::split("print \"open", t, error));
    EXPECT_EQ(error, "unterminated quote");
}

}  // namespace
}  // namespace sb
