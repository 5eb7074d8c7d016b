/*
 * Covers key names and the frame-by-frame state of keys. Injected events wait until tw.frame()
 * takes the next snapshot, and the queries answer from that snapshot, so the world-based tests
 * inject, step a frame and then assert, in that order. When one snapshot cannot show all that is
 * queued for a key, the rest turns up in later frames. The last test needs no world, because the
 * platform value it changes is shared by the whole process.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

TEST(KeyNames, ParseTheNamesScriptsUse) {
    struct Case {
        const char* name;
        std::optional<Key> key;
    };
    // Matching ignores case and accepts aliases ("Esc" and "Back" both give Escape), but it takes
    // the whole string: a trailing space or a doubled letter fails. "None" and "Count" are
    // enumerators, yet they parse to nullopt, so a script cannot bind them.
    const Case cases[] = {
        {"Escape", Key::Escape}, {"escape", Key::Escape},
        {"Esc", Key::Escape},    {"Back", Key::Escape},
        {"w", Key::W},           {"W", Key::W},
        {"Space", Key::Space},   {"F11", Key::F11},
        {"f1", Key::F1},         {"Up", Key::Up},
        {"UpArrow", Key::Up},    {"5", Key::Num5},
        {"Enter", Key::Return},  {"LeftShift", Key::LeftShift},
        {"", std::nullopt},      {"None", std::nullopt},
        {"Count", std::nullopt}, {"F13", std::nullopt},
        {"ww", std::nullopt},    {"Escape ", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyFromName(c.name), c.key) << "\"" << c.name << "\"";
}

TEST(KeyNames, EveryKeyNameReadsBackAsItsKey) {
    // Key::None has to stay outside this range: its name "None" parses to nullopt, so it could not
    // read back as itself.
    for (int i = 1; i < kKeyCount; ++i) {
        Key k = static_cast<Key>(i);
        EXPECT_EQ(keyFromName(keyName(k)), k) << keyName(k);
    }
    // Values that are no real key share the name "None", so keyName can be called with any cast
    // integer, such as 250.
    EXPECT_EQ(keyName(Key::None), "None");
    EXPECT_EQ(keyName(Key::Count), "None");
    EXPECT_EQ(keyName(static_cast<Key>(250)), "None");
}

class InputKeys : public ::testing::Test {
  protected:
    test::TestWorld tw;
    // Uses tw, so tw has to stay declared above it: members are initialised in declaration order.
    Input& in = Input::of(tw.world());

    // Groups the three answers so that one assertion checks them together. The defaulted == is
    // what EXPECT_EQ needs, both here and for whole vectors of states.
    struct State {
        bool down, held, up;
        bool operator==(const State&) const = default;
    };
    State state(Key k) const { return {in.getKeyDown(k), in.getKey(k), in.getKeyUp(k)}; }
};

TEST_F(InputKeys, DownHeldUpAcrossFrames) {
    in.injectKeyDown(Key::W);
    EXPECT_EQ(state(Key::W), (State{false, false, false})) << "nothing before the snapshot";
    tw.frame();
    EXPECT_EQ(state(Key::W), (State{true, true, false}));
    // No event arrives before this frame, so the down edge is gone after one frame while the key
    // still counts as held.
    tw.frame();
    EXPECT_EQ(state(Key::W), (State{false, true, false}));
    in.injectKeyUp(Key::W);
    tw.frame();
    EXPECT_EQ(state(Key::W), (State{false, false, true}));
    tw.frame();
    EXPECT_EQ(state(Key::W), (State{false, false, false}));
}

TEST_F(InputKeys, SnapshotHoldsStillForTheWholeFrame) {
    tw.frame();
    in.injectKeyDown(Key::Escape);
    EXPECT_FALSE(in.getKeyDown(Key::Escape));
    in.update(tw.world());  // a second update in the same frame changes nothing
    EXPECT_FALSE(in.getKeyDown(Key::Escape));
    tw.frame();
    EXPECT_TRUE(in.getKeyDown(Key::Escape));
}

TEST_F(InputKeys, TapBetweenTwoFramesIsSeenOverTwoFramesInOrder) {
    // Two full taps are queued before any snapshot. A key changes state once per frame here, so
    // the four events spread over four frames instead of cancelling out.
    in.injectKeyDown(Key::Escape);
    in.injectKeyUp(Key::Escape);
    in.injectKeyDown(Key::Escape);
    in.injectKeyUp(Key::Escape);
    std::vector<State> seen;
    // Five frames for four events: the last one shows that the queue has run dry.
    for (int i = 0; i < 5; ++i) {
        tw.frame();
        seen.push_back(state(Key::Escape));
    }
    const std::vector<State> expected = {{true, true, false},
                                         {false, false, true},
                                         {true, true, false},
                                         {false, false, true},
                                         {false, false, false}};
    EXPECT_EQ(seen, expected);
}

TEST_F(InputKeys, OtherKeysAreNotHeldBackByAWaitingOne) {
    in.injectKeyDown(Key::A);
    in.injectKeyUp(Key::A);
    // A's release must wait for the second frame, and this event is queued behind it. D still
    // shows in the first frame, so waiting is per key and does not block the queue.
    in.injectKeyDown(Key::D);
    tw.frame();
    EXPECT_TRUE(in.getKeyDown(Key::A));
    EXPECT_TRUE(in.getKeyDown(Key::D));
}

TEST_F(InputKeys, RepeatedDownAndUnmatchedUpChangeNothing) {
    in.injectKeyUp(Key::Space);  // never went down
    tw.frame();
    EXPECT_EQ(state(Key::Space), (State{false, false, false}));
    in.injectKeyDown(Key::Space);
    tw.frame();
    in.injectKeyDown(Key::Space);  // auto-repeat
    tw.frame();
    EXPECT_EQ(state(Key::Space), (State{false, true, false}));
    // anyKey counts held keys while anyKeyDown counts only fresh presses, so they differ in a
    // frame where Space is merely held.
    EXPECT_TRUE(in.anyKey());
    EXPECT_FALSE(in.anyKeyDown());
}

TEST_F(InputKeys, OutOfRangeKeysReadFalseAndAreNotInjected) {
    in.injectKeyDown(Key::None);
    in.injectKeyDown(Key::Count);
    in.injectKeyDown(static_cast<Key>(200));
    tw.frame();
    EXPECT_FALSE(in.anyKeyDown());
    EXPECT_FALSE(in.getKey(static_cast<Key>(200)));
    EXPECT_FALSE(in.getKeyDown(Key::Count));
}

TEST_F(InputKeys, ReleaseAllLetsGoOfKeysButtonsAndFingers) {
    in.injectKeyDown(Key::W);
    in.injectPointerDown(0, Vec2(5, 5));
    in.injectGamepadConnected(3);
    in.injectGamepadButton(3, GamepadButton::A, true);
    tw.frame();
    // Nothing is named here: the key, the pointer button and the pad button that are down at this
    // point are all let go by one event.
    in.injectReleaseAll();
    tw.frame();
    EXPECT_EQ(state(Key::W), (State{false, false, true}));
    EXPECT_TRUE(in.getPointerButtonUp(0));
    ASSERT_EQ(in.touchCount(), 1);
    // The mouse's touch ends as Canceled, not Ended, so a forced release can be told from a real
    // lift, although the button still reports up.
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Canceled);
    EXPECT_TRUE(in.gamepad(0)->buttonUp(GamepadButton::A));
}

TEST_F(InputKeys, ReleaseAllWaitsForWhatWentDownInTheSameFrame) {
    in.injectKeyDown(Key::W);
    // W went down in this same frame, so the release is put off to the next one, and S, queued
    // after it, waits too. Frame 1 shows W down, frame 2 shows W up and S down, and frame 3 shows
    // S still held.
    in.injectReleaseAll();
    in.injectKeyDown(Key::S);  // after the release: must not be released by it
    tw.frame();
    EXPECT_TRUE(in.getKeyDown(Key::W));
    EXPECT_FALSE(in.getKey(Key::S));
    tw.frame();
    EXPECT_TRUE(in.getKeyUp(Key::W));
    EXPECT_TRUE(in.getKeyDown(Key::S));
    tw.frame();
    EXPECT_TRUE(in.getKey(Key::S));
}

TEST(InputPlatform, ParsesAndKeepsTheProcessWidePlatform) {
    EXPECT_EQ(parsePlatform("android"), Platform::Android);
    EXPECT_EQ(parsePlatform("Desktop"), Platform::Desktop);
    EXPECT_EQ(parsePlatform("ios"), std::nullopt);
    EXPECT_EQ(parsePlatform(""), std::nullopt);
    EXPECT_EQ(platformName(Platform::Android), "android");

    // The setting outlives this test, so the old value is put back for whatever runs next in the
    // process.
    const Platform before = Input::platform();
    Input::setPlatform(Platform::Android);
    EXPECT_EQ(Input::platform(), Platform::Android);
    Input::setPlatform(before);
}

}  // namespace
}  // namespace sb
