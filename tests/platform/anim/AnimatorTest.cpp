// The animation state machine: parameters, transitions, trigger consumption, clips on parts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/anim/Animator.h"
#include "platform/core/Reflection.h"
#include "support/TestWorld.h"

// A stand-in for a UI picture: a colour whose alpha a fade animates.
struct FadeProbe : sb::Behaviour {
    sb::Vec4 color{1, 1, 1, 1};
};
// Clip tracks of the "field" kind name their target by component and field text, so the colour can
// be animated only once it is registered under these names.
SB_REFLECT(FadeProbe, sb::Behaviour) {
    r.field("color", &FadeProbe::color);
}

namespace sb {
namespace {

// Bad content fails the test with the parser's message but does not stop it, so a null controller
// can still reach the caller.
std::shared_ptr<AnimatorController> controllerFrom(const char* text) {
    std::string err;
    auto c = AnimatorController::fromJson(nlohmann::json::parse(text), err);
    EXPECT_TRUE(c) << err;
    return c;
}

// The robot's machine in small: idle, walk (speed from the stick), fly, and a recoil that a
// trigger starts and that returns to idle when played.
const char* kRobot = R"({
  "parameters": [{"name": "fireplay", "type": "trigger"},
                 {"name": "flymode", "type": "bool"},
                 {"name": "horizontal", "type": "float"},
                 {"name": "vertical", "type": "float"},
                 {"name": "mode", "type": "int", "default": 2}],
  "states": [
    {"name": "idle"},
    {"name": "walk", "speedParameters": ["horizontal", "vertical"],
     "clip": {"length": 1, "loop": true, "tracks": [
        {"path": "legL", "property": "rotation", "keys": [[0, 0], [0.5, 30], [1, 0]]}]}},
    {"name": "fly", "clip": {"tracks": [
        {"path": "legL", "property": "rotation", "keys": [[0, 80]]}]}},
    {"name": "fire", "clip": {"length": 0.5, "tracks": [
        {"path": "arm", "property": "position", "keys": [[0, 0,0,-0.3], [0.5, 0,0,0]]}]}},
    {"name": "two"}],
  "default": "idle",
  "transitions": [
    {"from": "any", "to": "fire", "conditions": [["fireplay"]]},
    {"from": "fire", "to": "idle", "exitTime": 1},
    {"from": "any", "to": "fly", "conditions": [["flymode", "if"]]},
    {"from": "fly", "to": "idle", "conditions": [["flymode", "ifnot"]]},
    {"from": "idle", "to": "walk", "conditions": [["vertical", "greater", 0.1]]},
    {"from": "walk", "to": "idle", "conditions": [["vertical", "less", 0.1]]},
    {"from": "idle", "to": "two", "conditions": [["mode", "equals", 3]]}]
})";

// The part names have to match the track paths in kRobot, which are resolved from the object that
// carries the animator. The world is declared first because the references below it are taken from
// that world as the members are initialized in order.
struct Robot {
    test::TestWorld tw;
    SceneObject& root = tw.object("robot");
    SceneObject& leg = tw.object("legL", &root);
    SceneObject& arm = tw.object("arm", &root);
    Animator& anim = root.add<Animator>();
    Robot() {
        anim.setController(controllerFrom(kRobot));
        // One frame takes the machine into its default state, so each test starts in "idle".
        tw.frame();
    }
};

// Follows one trigger through its whole life: set, taken by the transition from "any" to "fire",
// cleared by it, and not seen again once the clip has ended. A trigger is read with getBool() like
// a bool parameter.
TEST(Animator, TriggerFiresOneTransitionAndIsConsumed) {
    Robot r;
    ASSERT_EQ(r.anim.currentState(), "idle");
    r.anim.setTrigger("fireplay");
    EXPECT_TRUE(r.anim.getBool("fireplay"));
    r.tw.frame();
    EXPECT_EQ(r.anim.currentState(), "fire");
    EXPECT_FALSE(r.anim.getBool("fireplay")) << "the firing transition consumes the trigger";
    // The recoil pose is on the arm.
    EXPECT_NEAR(r.arm.transform().localPosition().z, -0.3f, 0.05f);
    // Played through once, it returns to idle, and the spent trigger does not fire again.
    r.tw.seconds(0.6);
    EXPECT_EQ(r.anim.currentState(), "idle");
    // A trigger that was still set would start "fire" again through the "any" transition within
    // these frames.
    r.tw.frames(5);
    EXPECT_EQ(r.anim.currentState(), "idle");
}

// A transition needs all its conditions at once. "go" alone does not move the machine while
// "ready" is false, and the trigger must not be used up by that failed attempt, or setting "ready"
// later would have no effect. The content names no default state, so the machine starts in the
// first one, "a".
TEST(Animator, TriggerWaitsUntilATransitionCanTakeIt) {
    test::TestWorld tw;
    Animator& anim = tw.add<Animator>("a");
    anim.setController(controllerFrom(R"({
      "parameters": [{"name": "go", "type": "trigger"}, {"name": "ready", "type": "bool"}],
      "states": [{"name": "a"}, {"name": "b"}],
      "transitions": [{"from": "a", "to": "b", "conditions": [["ready"], ["go"]]}]})"));
    anim.setTrigger("go");
    tw.frames(3);
    EXPECT_EQ(anim.currentState(), "a");
    EXPECT_TRUE(anim.getBool("go")) << "a trigger no transition took stays set";
    anim.setBool("ready", true);
    tw.frame();
    EXPECT_EQ(anim.currentState(), "b");
    EXPECT_FALSE(anim.getBool("go"));
}

// The "any" transition also applies in "fire" itself when a trigger drives it, so a second shot
// during the recoil plays it from the start. The state name stays the same, and only the smaller
// state time shows the restart.
TEST(Animator, RefiringTheTriggerRestartsTheState) {
    Robot r;
    r.anim.setTrigger("fireplay");
    // Ten frames have to end before the 0.5 second clip does, or the machine would already be back
    // in "idle".
    r.tw.frames(10);
    ASSERT_EQ(r.anim.currentState(), "fire");
    float before = r.anim.stateTime();
    r.anim.setTrigger("fireplay");
    r.tw.frame();
    EXPECT_EQ(r.anim.currentState(), "fire");
    EXPECT_LT(r.anim.stateTime(), before);
}

// Walks the machine through the comparisons in kRobot: "greater" on a float, "if" and "ifnot" on a
// bool, and "equals" on an int. Each change of a parameter takes effect on the next frame, not in
// the setter.
TEST(Animator, BoolFloatAndIntConditions) {
    Robot r;
    r.anim.setFloat("vertical", 0.05f);
    r.tw.frame();
    EXPECT_EQ(r.anim.currentState(), "idle") << "0.05 is not greater than 0.1";
    r.anim.setFloat("vertical", 0.5f);
    r.tw.frame();
    EXPECT_EQ(r.anim.currentState(), "walk");
    r.anim.setBool("flymode", true);
    r.tw.frame();
    EXPECT_EQ(r.anim.currentState(), "fly");
    // The "any" transition to "fly" still has its condition met while the machine is in "fly".
    // Unlike a trigger, a bool that stays true must not enter the state again, so the state time
    // has to keep growing.
    float flyTime = r.anim.stateTime();
    r.tw.frames(3);
    EXPECT_EQ(r.anim.currentState(), "fly");
    EXPECT_GT(r.anim.stateTime(), flyTime) << "a held bool does not restart the state";
    EXPECT_NEAR(math::eulerAngles(r.leg.transform().localRotation()).x, 80, 0.1f);
    r.anim.setBool("flymode", false);
    // The stick is released together with the flight mode; with "vertical" still at 0.5, "idle"
    // would pass straight on to "walk".
    r.anim.setFloat("vertical", 0);
    r.tw.frames(2);
    EXPECT_EQ(r.anim.currentState(), "idle");
    EXPECT_EQ(r.anim.getInt("mode"), 2) << "the default from content";
    r.anim.setInt("mode", 3);
    r.tw.frame();
    EXPECT_EQ(r.anim.currentState(), "two");
}

// The playback speed of "walk" is the length of the vector formed by its two speed parameters, so
// both robots play the same clip for the same time but at different rates.
TEST(Animator, WalkCycleSpeedFollowsTheStick) {
    Robot slow, fast;
    // Both enter "walk" with the same small deflection, which is above the 0.1 threshold, so they
    // share the same start. Only afterwards is the fast one's stick pushed further.
    for (Robot* r : {&slow, &fast}) {
        r->anim.setFloat("vertical", 0.3f);
        r->tw.frame();
        ASSERT_EQ(r->anim.currentState(), "walk");
    }
    fast.anim.setFloat("vertical", 0.8f);
    // The square root of 0.8 squared plus 0.6 squared is 1, so this robot plays at normal speed
    // while the other stays at 0.3.
    fast.anim.setFloat("horizontal", 0.6f);  // deflection 1.0
    slow.tw.seconds(0.5);
    fast.tw.seconds(0.5);
    float ts = slow.anim.normalizedTime(), tf = fast.anim.normalizedTime();
    // Equal playing time makes the ratio of the phases the ratio of the speeds, about 3.33. The
    // margin absorbs the first frame, which both spent at 0.3.
    EXPECT_NEAR(tf / ts, 1.0f / 0.3f, 0.15f);
    // Half a cycle at full deflection puts the leg at the top of its swing.
    EXPECT_NEAR(math::eulerAngles(fast.leg.transform().localRotation()).x, 30, 2.0f);
}

// A wrong name or type must not disturb the machine, and a call repeated every frame must not
// flood the log.
TEST(Animator, UnknownOrMistypedParametersAreIgnoredAndReportedOnce) {
    Robot r;
    r.anim.setFloat("speed", 1);
    r.anim.setFloat("speed", 2);
    r.anim.setFloat("fireplay", 1);  // a trigger, not a float
    r.tw.frame();
    // Two calls with the same unknown name leave a single line.
    EXPECT_EQ(r.tw.log().count("Animator on robot: setFloat(\"speed\"): no such parameter"), 1);
    EXPECT_TRUE(
        r.tw.logged("Animator on robot: setFloat(\"fireplay\"): the parameter is a trigger"));
    EXPECT_EQ(r.anim.currentState(), "idle");
    // Reading an unknown float gives 0, not the value that was passed to the setter.
    EXPECT_EQ(r.anim.getFloat("speed"), 0);
}

// An animator may exist before it has a controller. Setters, play() and the frame update then do
// nothing, and the getters answer with an empty name or false.
TEST(Animator, WithoutControllerEverythingIsANoOp) {
    test::TestWorld tw;
    Animator& anim = tw.add<Animator>("empty");
    anim.setTrigger("x");
    EXPECT_FALSE(anim.play("idle"));
    tw.frame();
    EXPECT_EQ(anim.currentState(), "");
    EXPECT_FALSE(anim.getBool("x"));
}

// play() needs no transition: nothing in kRobot leads to "two" while "mode" is at its default of
// 2. An unknown name returns false and keeps the current state.
TEST(Animator, PlayJumpsToANamedState) {
    Robot r;
    EXPECT_TRUE(r.anim.play("two"));
    r.tw.frame();
    EXPECT_EQ(r.anim.currentState(), "two");
    EXPECT_FALSE(r.anim.play("swim"));
    EXPECT_EQ(r.anim.currentState(), "two");
    EXPECT_TRUE(r.tw.logged("Animator on robot: play(\"swim\"): no such state"));
}

// Drives one channel of a reflected colour. Channel 3 is w, the alpha, and the tracks have no
// path, so they act on the animator's own object.
TEST(Animator, FadeDrivesAComponentFieldChannel) {
    test::TestWorld tw;
    SceneObject& img = tw.object("startimage");
    auto& probe = img.add<FadeProbe>();
    auto& anim = img.add<Animator>();
    anim.setController(controllerFrom(R"({
      "parameters": [{"name": "fadeout", "type": "trigger"}, {"name": "fadein", "type": "trigger"}],
      "states": [{"name": "shown"},
        {"name": "out", "clip": {"tracks": [{"property": "field", "component": "FadeProbe",
          "field": "color", "channel": 3, "keys": [[0, 1], [1, 0]]}]}},
        {"name": "in", "clip": {"tracks": [{"property": "field", "component": "FadeProbe",
          "field": "color", "channel": 3, "keys": [[0, 0], [1, 1]]}]}}],
      "transitions": [{"from": "any", "to": "out", "conditions": [["fadeout"]]},
                      {"from": "any", "to": "in", "conditions": [["fadein"]]}]})"));
    tw.frame();
    anim.setTrigger("fadeout");
    // Half of the one second fade from 1 to 0, so the alpha is about 0.5.
    tw.seconds(0.5);
    EXPECT_NEAR(probe.color.w, 0.5f, 0.05f);
    EXPECT_EQ(probe.color.x, 1) << "only the alpha channel is animated";
    // 1.1 seconds in all, past the last key. The value stays at that key exactly, which is why the
    // next check compares without a margin.
    tw.seconds(0.6);
    EXPECT_EQ(probe.color.w, 0);
    anim.setTrigger("fadein");
    tw.seconds(1.1);
    EXPECT_EQ(probe.color.w, 1);
}

// Shown again after being hidden, a machine starts over as a freshly shown one: default
// state, parameters at their defaults, triggers cleared, and the animated parts back in the
// pose they were authored in. Hiding the object, an ancestor or the animator itself all count.
TEST(Animator, ShownAgainItStartsOverInTheDefaultStateAndPose) {
    // Each case builds its own rig, so nothing is carried over from the previous way of hiding.
    // The holder exists so that the robot can be hidden through its parent.
    struct Rig {
        test::TestWorld tw;
        SceneObject& holder = tw.object("holder");
        SceneObject& root = tw.object("robot", &holder);
        SceneObject& leg = tw.object("legL", &root);
        SceneObject& arm = tw.object("arm", &root);
        Animator& anim = root.add<Animator>();
    };
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*show)(Rig&, bool);
    };
    const Case cases[] = {
        {"its object", [](Rig& r, bool on) { r.root.setActive(on); }},
        {"an ancestor", [](Rig& r, bool on) { r.holder.setActive(on); }},
        {"the animator", [](Rig& r, bool on) { r.anim.setEnabled(on); }},
    };
    for (const Case& c : cases) {
        Rig r;
        // The authored pose is set before the controller gets to move anything. It differs from
        // zero on purpose: a reset to a zero pose, instead of the authored one, would fail the
        // checks on the leg's 25 degrees and the arm's 0.4.
        r.leg.transform().setLocalRotation(math::euler({0, 25, 0}));
        r.arm.transform().setLocalPosition({0.4f, 0, 0});
        r.anim.setController(controllerFrom(kRobot));
        // 7 is neither the default of 2 nor the 3 that leads to "two", so it only serves to show
        // the return to the default.
        r.anim.setInt("mode", 7);
        r.anim.setTrigger("fireplay");
        r.tw.frame();
        ASSERT_EQ(r.anim.currentState(), "fire") << c.name;
        // "fire" has moved the arm and "fly" now moves the leg, so both parts have been animated
        // when the robot is hidden. The trigger was spent on entering "fire", which leaves the way
        // to "fly" open.
        r.anim.setBool("flymode", true);
        r.tw.frames(2);
        ASSERT_EQ(r.anim.currentState(), "fly") << c.name;
        ASSERT_NEAR(math::eulerAngles(r.leg.transform().localRotation()).x, 80, 0.1f);
        r.anim.setTrigger("fireplay");  // pending when it is hidden

        c.show(r, false);
        r.tw.frames(2);
        c.show(r, true);
        // These checks come before any frame is run: parameters and pose must already be reset
        // when the object is shown, so that its first visible frame does not show the old pose.
        EXPECT_EQ(r.anim.getInt("mode"), 2) << c.name;
        EXPECT_FALSE(r.anim.getBool("flymode")) << c.name;
        EXPECT_FALSE(r.anim.getBool("fireplay")) << c.name << ": the pending trigger is dropped";
        const Vec3 leg = math::eulerAngles(r.leg.transform().localRotation());
        EXPECT_NEAR(leg.x, 0, 0.01f) << c.name << ": the leg is back in its authored pose";
        EXPECT_NEAR(leg.y, 25, 0.01f) << c.name;
        EXPECT_LT(glm::length(r.arm.transform().localPosition() - Vec3(0.4f, 0, 0)), 1e-4f)
            << c.name;
        // The first frame settles in "idle"; a leftover trigger or flight mode would have led to
        // "fire" or "fly" here.
        r.tw.frame();
        EXPECT_EQ(r.anim.currentState(), "idle") << c.name;
        // What is set once it is shown again counts, as on a fresh one.
        r.anim.setBool("flymode", true);
        r.tw.frame();
        EXPECT_EQ(r.anim.currentState(), "fly") << c.name;
    }
}

// Each case breaks one rule, and the message must match in full, including the path to the faulty
// element, since that path is how an author finds the mistake in the content. Errors inside a clip
// carry the state's path in front of the clip's own.
TEST(AnimatorController, RejectsBadContentWithThePath) {
    struct Case {
        const char* json;
        const char* error;
    };
    // The condition mode may be left out only where the parameter's type allows it: a bool or
    // trigger can stand alone, while the float "f" needs a comparison and is refused.
    const Case cases[] = {
        {R"({"states": []})", "states: expected a non-empty array"},
        {R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "b",
            "conditions": [["x"]]}]})",
         "transitions[0].to: expected the name of a state"},
        {R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a",
            "conditions": [["x"]]}]})",
         "transitions[0].conditions[0]: no parameter x"},
        {R"({"parameters": [{"name": "f", "type": "float"}], "states": [{"name": "a"}],
            "transitions": [{"from": "a", "to": "a", "conditions": [["f"]]}]})",
         "transitions[0].conditions[0]: mode does not fit the parameter's type"},
        {R"({"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a"}]})",
         "transitions[0]: a transition needs conditions or an exit time"},
        {R"({"parameters": [{"name": "p", "type": "double"}], "states": [{"name": "a"}]})",
         "parameters[0].type: expected bool, float, int or trigger"},
        {R"({"states": [{"name": "a", "clip": {"tracks": [{"property": "colour",
            "keys": [[0, 1]]}]}}]})",
         "states[0].clip: clip.tracks[0].property: expected one of position, rotation, scale, "
         "active, field"},
        {R"({"states": [{"name": "a", "clip": {"tracks": [{"property": "scale",
            "keys": [[1, 1], [0, 2]]}]}}]})",
         "states[0].clip: clip.tracks[0].keys[1]: key times must be finite and not decreasing"},
        {R"({"states": [{"name": "a"}, {"name": "a"}]})", "states[1]: duplicate state a"},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_FALSE(AnimatorController::fromJson(nlohmann::json::parse(c.json), err)) << c.json;
        EXPECT_EQ(err, c.error) << c.json;
    }
}

}  // namespace
}  // namespace sb

#include "platform/ui/Image.h"

namespace sb {
namespace {

// The start screen's picture: its alpha fades out and back in on two triggers.
TEST(Animator, FadesAnImagesAlpha) {
    test::TestWorld tw(0.1f);
    SceneObject& startimage = tw.object("startimage");
    auto& img = startimage.add<Image>();
    // The three colour values differ from each other and from the keys, so a fade that wrote to
    // the wrong channel would show in the comparison of the whole colour.
    img.color = {0.2f, 0.4f, 0.6f, 1};
    auto& anim = startimage.add<Animator>();
    anim.setController(controllerFrom(R"({
      "parameters": [{"name": "fadeout", "type": "trigger"}, {"name": "fadein", "type": "trigger"}],
      "states": [{"name": "shown"},
        {"name": "out", "clip": {"tracks": [{"property": "field", "component": "Image",
          "field": "color", "channel": 3, "keys": [[0, 1], [0.5, 0]]}]}},
        {"name": "in", "clip": {"tracks": [{"property": "field", "component": "Image",
          "field": "color", "channel": 3, "keys": [[0, 0], [0.5, 1]]}]}}],
      "transitions": [{"from": "any", "to": "out", "conditions": [["fadeout"]]},
                      {"from": "any", "to": "in", "conditions": [["fadein"]]}]})"));
    tw.frame();
    anim.setTrigger("fadeout");
    // The last key is at 0.5 seconds, so after 0.6 the fade has ended and the alpha is exactly 0.
    tw.seconds(0.6);
    EXPECT_EQ(img.color, Vec4(0.2f, 0.4f, 0.6f, 0));
    anim.setTrigger("fadein");
    tw.seconds(0.6);
    EXPECT_EQ(img.color.w, 1);
}

}  // namespace
}  // namespace sb
