// The joystick bridge: stick events into the walking robot's animation and footsteps, and
// into a clip-animated character's run and idle clips.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/packages/joystick/JoystickEvents.h"
#include "player/JoyStickHandler.h"
#include "player/LeopardJoyStick.h"
#include "player/PlayerRig.h"
#include "player/RoboTransformControler_QVD1.h"
#include "support/TestWorld.h"

namespace {

using sb::JoystickEvent;

// Fixture for the walking robot. The animator and the handler sit on the same object, and the
// parameters are set up before the handler is added. The closing frame in SetUp lets the handler
// start before a test raises its first event. Events are delivered during the raise call, so tests
// can check animator and audio straight after it without running a frame.
struct Walker : ::testing::Test {
    sb::test::TestWorld tw;
    sb::SceneObject& robot = tw.object("robot");
    sb::Animator& anim = robot.add<sb::Animator>();
    FootstepAudio audio{tw, "footsteps"};
    JoyStickHandler* handler = nullptr;

    void SetUp() override {
        anim.setController(controllerWith({"flymode"}, {"horizontal", "vertical"}));
        handler = &robot.add<JoyStickHandler>();
        audio.attach(*handler);
        tw.frame();
    }

    void move(const char* stick, float x, float y) {
        sb::JoystickEvents::of(tw.world()).raiseMove(JoystickEvent{stick, x, y});
    }
    void release(const char* stick, float x, float y) {
        sb::JoystickEvents::of(tw.world()).raiseMoveEnd(JoystickEvent{stick, x, y});
    }
};

// The first move and release use up the silent walk, and the loop below then covers two walks that
// must sound. The release carries small non-zero axes (0.1, 0.05) so that a handler writing zeros
// on release would fail here.
TEST_F(Walker, FirstWalkIsSilentLaterWalksLoopFootsteps) {
    move("playerjoystick", 0.3f, 0.8f);
    EXPECT_FALSE(audio.looping()) << "the first walk after start makes no sound";
    EXPECT_FLOAT_EQ(anim.getFloat("horizontal"), 0.3f);
    EXPECT_FLOAT_EQ(anim.getFloat("vertical"), 0.8f);
    release("playerjoystick", 0.1f, 0.05f);
    EXPECT_FALSE(audio.looping());
    EXPECT_FLOAT_EQ(anim.getFloat("horizontal"), 0.1f) << "the release's own axes";
    EXPECT_FLOAT_EQ(anim.getFloat("vertical"), 0.05f);

    // Starting from 0 makes the first comparison also require a non-zero voice number. The second
    // pass then requires a number different from the first walk's, which shows the loop was
    // started afresh.
    uint64_t lastVoice = 0;
    for (int walk = 0; walk < 2; ++walk) {
        move("playerjoystick", -0.5f, 0.5f);
        EXPECT_TRUE(audio.looping()) << "walk " << walk;
        const uint64_t voice = audio.voice();
        EXPECT_NE(voice, lastVoice);
        lastVoice = voice;
        // A second move without a release belongs to the same walk: the axes follow it to -0.6,
        // while the voice number must stay as it was.
        move("playerjoystick", -0.6f, 0.4f);
        EXPECT_EQ(audio.voice(), voice) << "one start per walk";
        EXPECT_FLOAT_EQ(anim.getFloat("horizontal"), -0.6f);
        release("playerjoystick", 0, 0);
        EXPECT_FALSE(audio.looping());
        EXPECT_FALSE(audio.hasClip()) << "the clip is cleared";
    }
}

// Fly mode is a class-wide flag, so the test sets it directly and needs no controller in the
// world. Two paths bring it to the animator, the per-frame copy and the stick events, and each is
// checked separately.
TEST_F(Walker, FlyModeKeepsTheFlagAndIgnoresTheAxes) {
    RoboTransformControler_QVD1::flymode = true;
    tw.frame();
    EXPECT_TRUE(anim.getBool("flymode")) << "copied every frame";
    // Clearing the flag by hand and raising the move without a frame in between shows that the
    // move itself writes it, not the per-frame copy.
    anim.setBool("flymode", false);
    move("playerjoystick", 0.9f, 0.9f);
    EXPECT_TRUE(anim.getBool("flymode"));
    EXPECT_FLOAT_EQ(anim.getFloat("horizontal"), 0);
    EXPECT_FLOAT_EQ(anim.getFloat("vertical"), 0);
    move("playerjoystick", 0.9f, 0.9f);
    release("playerjoystick", 0.4f, 0.4f);
    EXPECT_FALSE(audio.looping());
    EXPECT_FLOAT_EQ(anim.getFloat("horizontal"), 0) << "a release in fly mode does nothing";

    RoboTransformControler_QVD1::flymode = false;
    tw.frame();
    EXPECT_FALSE(anim.getBool("flymode"));
}

// Moves and releases treat a foreign stick differently. On the ground both are ignored, but in fly
// mode a release sets the animator flag whichever stick it came from.
TEST_F(Walker, OtherSticksAreIgnoredExceptAReleaseInFlyMode) {
    move("player2joystick", 0.7f, 0.7f);
    release("weaponstick", 0.7f, 0.7f);
    EXPECT_FLOAT_EQ(anim.getFloat("horizontal"), 0);
    EXPECT_FALSE(anim.getBool("flymode"));
    EXPECT_TRUE(handler->soundcheck) << "footstep state untouched";

    // No frame runs after this line, so the per-frame copy cannot set the animator flag and the
    // checks below see the effect of the events alone.
    RoboTransformControler_QVD1::flymode = true;
    move("weaponstick", 0.7f, 0.7f);
    EXPECT_FALSE(anim.getBool("flymode")) << "a move of another stick does nothing";
    release("weaponstick", 0.7f, 0.7f);
    EXPECT_TRUE(anim.getBool("flymode"));
}

// The first move and release spend the silent walk, so the second move starts a real loop. A
// release while flying leaves that loop running, and the next move on the ground must not start
// another over it, hence the same voice number. The release on the ground then stops it.
TEST_F(Walker, TakingOffWhileWalkingKeepsTheLoopUntilAReleaseOnTheGround) {
    move("playerjoystick", 0, 1);
    release("playerjoystick", 0, 0);
    move("playerjoystick", 0, 1);
    ASSERT_TRUE(audio.looping());
    RoboTransformControler_QVD1::flymode = true;
    release("playerjoystick", 0, 0);
    EXPECT_TRUE(audio.looping());
    const uint64_t voice = audio.voice();
    RoboTransformControler_QVD1::flymode = false;
    move("playerjoystick", 0, 1);
    EXPECT_EQ(audio.voice(), voice) << "still the same loop";
    release("playerjoystick", 0, 0);
    EXPECT_FALSE(audio.looping());
}

TEST_F(Walker, ADisabledOrDestroyedHandlerHearsNothing) {
    handler->setEnabled(false);
    move("playerjoystick", 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(anim.getFloat("horizontal"), 0);
    handler->setEnabled(true);
    move("playerjoystick", 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(anim.getFloat("horizontal"), 0.5f);

    // Counted after the handler is enabled again, so its registrations are included. One handler
    // accounts for two of them, in line with its reacting to both moves and releases.
    const size_t before = sb::JoystickEvents::of(tw.world()).handlerCount();
    tw->destroy(*handler);
    // Destruction takes effect with the frame, so the count is compared only after it.
    tw.frame();
    EXPECT_EQ(sb::JoystickEvents::of(tw.world()).handlerCount(), before - 2);
    move("playerjoystick", 0.2f, 0.2f);  // must not reach the destroyed handler
}

// ---- the clip-animated character

std::shared_ptr<sb::AnimationClip> clip(const char* name) {
    auto c = std::make_shared<sb::AnimationClip>();
    c->name = name;
    c->length = 1;
    c->loop = true;
    return c;
}

// Fixture for the clip-driven character. Here the handler sits on an object of its own and reaches
// the character through charac, which is set before the first frame so that it is in place when
// the handler starts.
struct Runner : ::testing::Test {
    sb::test::TestWorld tw;
    sb::SceneObject& character = tw.object("leopard");
    sb::Animation& clips = character.add<sb::Animation>();
    FootstepAudio audio{tw, "footsteps"};
    LeopardJoyStick* handler = nullptr;

    void SetUp() override {
        clips.addClip(clip("run"));
        clips.addClip(clip("idleffff"));
        handler = &tw.add<LeopardJoyStick>("runner");
        handler->charac = &character;
        audio.attach(*handler);
        tw.frame();
    }

    // The axes are fixed because the tests here look at clips and footsteps, not at direction.
    void raise(bool end, const char* stick) {
        auto& events = sb::JoystickEvents::of(tw.world());
        if (end) {
            events.raiseMoveEnd(JoystickEvent{stick, 0, 0});
        } else {
            events.raiseMove(JoystickEvent{stick, 0, 1});
        }
    }
};

// This handler answers to player2joystick, the stick the walking robot ignores. As with the robot,
// the first run is silent and the second one loops the footsteps.
TEST_F(Runner, RunsAndIdlesWithFootstepsFromTheSecondRun) {
    raise(false, "player2joystick");
    EXPECT_EQ(clips.currentClip(), "run");
    EXPECT_FALSE(audio.looping());
    raise(true, "player2joystick");
    EXPECT_EQ(clips.currentClip(), "idleffff");
    raise(false, "player2joystick");
    EXPECT_EQ(clips.currentClip(), "run");
    EXPECT_TRUE(audio.looping());
    raise(true, "player2joystick");
    EXPECT_FALSE(audio.looping());
}

// In fly mode even the release is ignored, so the idle clip does not start either. The flag still
// being true at the end shows that none of these events counted as the first run.
TEST_F(Runner, IgnoresOtherSticksAndFlyMode) {
    raise(false, "playerjoystick");
    EXPECT_NE(clips.currentClip(), "run");
    RoboTransformControler_QVD1::flymode = true;
    raise(false, "player2joystick");
    EXPECT_NE(clips.currentClip(), "run");
    raise(true, "player2joystick");
    EXPECT_NE(clips.currentClip(), "idleffff");
    EXPECT_TRUE(handler->soundcheck);
}

// The handler has no character set, so there is no clip to play, yet one move and release must
// still turn soundcheck off. The fixture's own handler is in the same world and hears the same
// events, so the check reads the flag of the lone one.
TEST_F(Runner, WithoutACharacterItStillKeepsItsFootsteps) {
    auto& lone = tw.add<LeopardJoyStick>("lone");
    audio.attach(lone);
    tw.frame();
    raise(false, "player2joystick");
    raise(true, "player2joystick");
    EXPECT_FALSE(lone.soundcheck);
}

}  // namespace
