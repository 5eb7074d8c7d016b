// Time, the time scale, delayed calls and timed sequences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/World.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

// Checks the world's clocks and what hangs on them by stepping a test world by hand. Two small
// behaviours serve as probes: one counts frames, physics steps and delayed calls, the other logs
// named steps from coroutine sequences. A test adds a probe, schedules something, advances a known
// number of frames and reads the probe's record. Waits are counted from the moment of scheduling,
// so the frame time given to the world and the frames already run decide each expected number.
struct Ticker : Behaviour {
    std::vector<float> frameTimes;
    int physicsSteps = 0;
    int calls = 0;
    std::vector<double> callTimes;
    // The delta is the scaled one, so it is 0 while the time scale is 0 even though the callback
    // still runs.
    void onFrame() override { frameTimes.push_back(world().time().deltaTime); }
    void onPhysicsStep() override { ++physicsSteps; }
    void mark() {
        ++calls;
        callTimes.push_back(world().time().time);
    }
};

TEST(Timing, AtTimeScaleZeroFramesRunWithZeroTimeAndNoPhysics) {
    test::TestWorld tw;
    auto& t = tw.add<Ticker>("t");
    tw.frames(10);
    int stepsBefore = t.physicsSteps;
    // Without this the later equality would also pass if physics had never stepped at all.
    EXPECT_GT(stepsBefore, 0);
    tw->setTimeScale(0);
    tw.frames(30);
    EXPECT_EQ(t.physicsSteps, stepsBefore);
    // 10 frames before the pause plus 30 during it: the frame callback runs on while paused.
    ASSERT_EQ(t.frameTimes.size(), 40u);
    EXPECT_FLOAT_EQ(t.frameTimes.back(), 0.0f);
    EXPECT_NEAR(tw->time().unscaledTime, 40.0 / 60, 1e-6);
    EXPECT_NEAR(tw->time().time, 10.0 / 60, 1e-6);
}

TEST(Timing, PhysicsStepsFollowScaledTimeAndAreCappedOnSlowFrames) {
    test::TestWorld tw(0.02f);
    auto& t = tw.add<Ticker>("t");
    tw.frames(50);  // one second
    EXPECT_EQ(t.physicsSteps, 50);
    tw->setTimeScale(0.5f);
    tw.frames(50);
    // 50 frames of 0.02 s at half scale are 0.5 s of scaled time, so 25 steps join the first 50.
    EXPECT_EQ(t.physicsSteps, 75);
    // A 5 s hitch is clamped to 0.1 s: five steps, not 250.
    tw->setTimeScale(1);
    int before = t.physicsSteps;
    // Goes to the world itself, which takes a frame length, rather than through the helper with
    // its fixed 0.02 s.
    tw->frame(5.0f);
    EXPECT_EQ(t.physicsSteps - before, 5);
    EXPECT_FLOAT_EQ(tw->time().unscaledDeltaTime, 0.1f);
}

TEST(Timing, DelayedCallRunsOnTheFirstFrameAtOrAfterItsTime) {
    struct Case {
        float frameTime;
        float delay;
        int framesBeforeRun;  // frames after scheduling in which it has not run yet
    };
    // The delay is met by whole frames: at 0.1 s a frame, a 0.25 s delay is still pending after
    // two (0.2) and runs in the third (0.3).
    const Case cases[] = {
        {1.0f / 60, 1.0f, 59},  // exactly at 60 frames
        {0.3f / 4, 1.0f, 13},   // 0.075: 13 frames = 0.975 < 1, 14 frames = 1.05
        {0.1f, 0.0f, 0},        // a zero delay runs in the next frame
        {0.1f, 0.25f, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frameTime << " delay " << c.delay);
        test::TestWorld tw(c.frameTime);
        auto& t = tw.add<Ticker>("t");
        t.delayCall(&Ticker::mark, c.delay);
        tw.frames(c.framesBeforeRun);
        EXPECT_EQ(t.calls, 0);
        tw.frame();
        EXPECT_EQ(t.calls, 1);
        tw.frames(5);
        EXPECT_EQ(t.calls, 1) << "runs once";
    }
}

TEST(Timing, RepeatCallAndCancel) {
    test::TestWorld tw(0.1f);
    auto& t = tw.add<Ticker>("t");
    // The first number is the delay before the first call, the second the period after it.
    t.repeatCall(&Ticker::mark, 0.2f, 0.5f);
    tw.frames(2);
    EXPECT_EQ(t.calls, 1);
    tw.frames(10);  // 1.2 s: at 0.2, 0.7, 1.2
    EXPECT_EQ(t.calls, 3);
    EXPECT_TRUE(t.isDelayCallPending(&Ticker::mark));
    t.cancelDelayedCall(&Ticker::mark);
    EXPECT_FALSE(t.isDelayCallPending(&Ticker::mark));
    // Would reach 2.2 s, so a repeat left alive would have added calls at 1.7 and 2.2.
    tw.frames(10);
    EXPECT_EQ(t.calls, 3);
}

TEST(Timing, DelayedCallsSurviveDeactivationAndDieWithTheComponent) {
    test::TestWorld tw(0.1f);
    SceneObject& o = tw.object("o");
    auto& t = o.add<Ticker>();
    t.delayCall(&Ticker::mark, 0.3f);
    o.setActive(false);
    // 0.4 s passes the 0.3 s delay with the object still switched off.
    tw.frames(4);
    EXPECT_EQ(t.calls, 1) << "runs while its object is inactive";

    SceneObject& d = tw.object("d");
    auto& gone = d.add<Ticker>();
    int* calls = &gone.calls;
    (void)calls;
    gone.delayCall(&Ticker::mark, 0.3f);
    tw->destroy(d);
    tw.frames(5);  // must not call into the freed component
    SUCCEED();
}

TEST(Timing, NegativeDelayIsTreatedAsZero) {
    test::TestWorld tw(0.1f);
    auto& t = tw.add<Ticker>("t");
    t.delayCall(&Ticker::mark, -3.0f);
    tw.frame();
    EXPECT_EQ(t.calls, 1);
}

// A sequence that writes down when each step ran.
struct Stepper : Behaviour {
    std::vector<std::string> steps;
    std::vector<double> times;
    Ref<SceneObject> toDeactivate;

    void note(std::string s) {
        steps.push_back(std::move(s));
        times.push_back(world().time().time);
    }
    // With 0.1 s frames, "begin" is noted inside startSequence, "next" in frame 1, "1s" in frame
    // 11 and "0s" in frame 12.
    Sequence run() {
        note("begin");
        co_await nextFrame();
        note("next");
        co_await seconds(1.0f);
        note("1s");
        // A zero wait still suspends: the next step comes one frame later, not in the same one.
        co_await seconds(0.0f);
        note("0s");
    }
    Sequence real() {
        note("begin");
        co_await realSeconds(0.5f);
        note("real");
    }
    // Switching its own object off does not cut the running step short; the sequence ends at the
    // next co_await, so the last note must not appear.
    Sequence selfDeactivating() {
        note("begin");
        co_await nextFrame();
        object().setActive(false);
        note("after deactivation, same step");
        co_await nextFrame();
        note("never");
    }
};

TEST(Timing, SequenceStepsRunAtTheirWaits) {
    test::TestWorld tw(0.1f);
    auto& s = tw.add<Stepper>("s");
    s.startSequence(s.run());
    EXPECT_EQ(s.steps, (std::vector<std::string>{"begin"})) << "runs at once to its first wait";
    tw.frame();
    EXPECT_EQ(s.steps.back(), "next");
    // Nine more frames are 0.9 s into the 1 s wait; the tenth completes it.
    tw.frames(9);
    EXPECT_EQ(s.steps.back(), "next");
    tw.frame();
    EXPECT_EQ(s.steps.back(), "1s");
    tw.frame();
    EXPECT_EQ(s.steps.back(), "0s");
}

TEST(Timing, PauseHoldsScaledWaitsButNotNextFrameZeroWaitsOrRealTime) {
    test::TestWorld tw(0.1f);
    auto& s = tw.add<Stepper>("s");
    s.startSequence(s.run());
    tw.frame();  // "next"; now waiting 1 s
    tw->setTimeScale(0);
    // 10 s of real time, ten times the wait, while scaled time stands still.
    tw.frames(100);
    EXPECT_EQ(s.steps.back(), "next") << "seconds(1) never resumes at time scale 0";

    auto& z = tw.add<Stepper>("z");
    z.startSequence(z.run());
    tw.frame();
    EXPECT_EQ(z.steps.back(), "next") << "nextFrame resumes while paused";

    // Needs its own sequence, since the other one reaches its zero wait only after a 1 s wait that
    // cannot end while paused.
    struct Zero : Behaviour {
        int resumed = 0;
        Sequence run() {
            co_await seconds(0);
            ++resumed;
        }
    };
    auto& zero = tw.add<Zero>("zero");
    zero.startSequence(zero.run());
    EXPECT_EQ(zero.resumed, 0);
    tw.frame();
    EXPECT_EQ(zero.resumed, 1) << "a wait of 0 s resumes on the next frame while paused";

    auto& r = tw.add<Stepper>("r");
    r.startSequence(r.real());
    // The scale is still 0 here; five frames of 0.1 s make up the 0.5 s in real time.
    tw.frames(5);
    EXPECT_EQ(r.steps.back(), "real") << "real time keeps running";
}

TEST(Timing, DeactivationStopsSequencesAtTheirNextWait) {
    test::TestWorld tw(0.1f);
    SceneObject& parent = tw.object("p");
    SceneObject& child = tw.object("c", &parent);
    auto& s = child.add<Stepper>();
    s.startSequence(s.run());
    tw.frame();
    EXPECT_EQ(s.steps.back(), "next");
    // Only the parent is switched, and no frame runs between off and on, so the child's sequence
    // must be stopped by the deactivation itself.
    parent.setActive(false);
    parent.setActive(true);  // reactivating does not bring it back
    tw.frames(20);
    EXPECT_EQ(s.steps.back(), "next");

    auto& self = tw.add<Stepper>("self");
    self.startSequence(self.selfDeactivating());
    // The first frame deactivates; the other two would give a surviving sequence time to note its
    // last step.
    tw.frames(3);
    EXPECT_EQ(self.steps, (std::vector<std::string>{"begin", "after deactivation, same step"}));
}

TEST(Timing, StopAllSequencesAndStartingOnInactiveObjects) {
    test::TestWorld tw(0.1f);
    auto& s = tw.add<Stepper>("s");
    s.startSequence(s.run());
    s.stopAllSequences();
    tw.frames(20);
    EXPECT_EQ(s.steps, (std::vector<std::string>{"begin"}));

    SceneObject& off = tw.object("off");
    auto& o = off.add<Stepper>();
    off.setActive(false);
    // Calling run() only creates the sequence: its body has not begun, so a refused start leaves
    // no "begin" behind.
    o.startSequence(o.run());  // refused, not run
    EXPECT_TRUE(o.steps.empty());
}

TEST(Timing, SequenceOwnerDestroyedMidWaitIsDropped) {
    test::TestWorld tw(0.1f);
    SceneObject& o = tw.object("o");
    auto& s = o.add<Stepper>();
    s.startSequence(s.run());
    // The sequence is suspended at nextFrame here, so it would be due in the very next frame.
    tw->destroy(o);
    tw.frames(20);  // must not resume into the freed component
    SUCCEED();
}

TEST(Timing, SameSeedSameRun) {
    auto run = [](uint64_t seed) {
        // A fresh world for each run, so the ten draws depend on the seed alone and can be
        // compared exactly.
        World w(seed);
        std::vector<float> v;
        for (int i = 0; i < 10; ++i)
            v.push_back(w.random().range(0.0f, 1.0f));
        return v;
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
}

}  // namespace
}  // namespace sb
