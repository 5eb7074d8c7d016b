/*
 * Presses buttons on a small test screen, by injected pointer and touch input or by calls to
 * UiSystem, and compares the list of callbacks that ran. Two overlapping buttons serve nearly
 * every test, since the main question is which one a press reaches. Input and clicks from code
 * take effect when a frame runs, so the tests inject, step a frame and then look at ui.calls(). A
 * full press gives down, up and click in that order, and the click is left out when the release
 * happens elsewhere or the button goes away.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiTestSupport.h"
#include "platform/ui/Text.h"

namespace sb {
namespace {

using Calls = std::vector<std::string>;

// Two overlapping buttons: "Low" first (below), "High" later (on top).
struct TwoButtons {
    // Has to come first: members are initialised in the order of their declaration, and both
    // buttons are made through ui.
    test::UiFixture ui;
    Button& low = ui.button("Low", 100, 100, 200, 100);    // x 100..300, y 100..200
    Button& high = ui.button("High", 200, 150, 200, 100);  // x 200..400, y 150..250
    // Lies in both rectangles, which share x 200..300 and y 150..200. The next two points each lie
    // in one button alone, and the last in neither.
    const Vec2 overlap = test::UiFixture::screen(250, 175);
    const Vec2 lowOnly = test::UiFixture::screen(150, 120);
    const Vec2 highOnly = test::UiFixture::screen(350, 240);
    const Vec2 neither = test::UiFixture::screen(600, 400);
};

// Each TEST_F gets a new pair of buttons and an empty call list, with the members of TwoButtons in
// direct reach.
class ButtonHits : public ::testing::Test, public TwoButtons {};

TEST(ButtonHitTesting, PressReachesTheTopMostActiveInteractableButton) {
    struct Case {
        const char* what;
        std::function<void(TwoButtons&)> setup;
        // A pointer to a member and not a point, because the screen it belongs to is built later,
        // once per case.
        const Vec2 TwoButtons::*at;
        Calls expected;
    };
    // Three ways to turn a button off differ in what they do to the one below. Hiding the object
    // removes it from the hit test, so Low gets the press. Clearing interactable or disabling the
    // button leaves its picture in place, which still takes the press, so nothing runs.
    const Case cases[] = {
        {"overlap: the later sibling is on top",
         [](TwoButtons&) {},
         &TwoButtons::overlap,
         {"High down", "High up", "High click"}},
        {"only the lower one there",
         [](TwoButtons&) {},
         &TwoButtons::lowOnly,
         {"Low down", "Low up", "Low click"}},
        {"no button there", [](TwoButtons&) {}, &TwoButtons::neither, {}},
        {"hidden top button is not there at all",
         [](TwoButtons& t) { t.high.object().setActive(false); },
         &TwoButtons::overlap,
         {"Low down", "Low up", "Low click"}},
        {"a non-interactable top button runs nothing and lets nothing through",
         [](TwoButtons& t) { t.high.interactable = false; },
         &TwoButtons::overlap,
         {}},
        {"a non-interactable button alone runs nothing",
         [](TwoButtons& t) { t.high.interactable = false; },
         &TwoButtons::highOnly,
         {}},
        {"a switched-off button's picture still covers the one below",
         [](TwoButtons& t) { t.high.setEnabled(false); },
         &TwoButtons::overlap,
         {}},
        {"a picture that is no target lets the press through",
         [](TwoButtons& t) {
             // Disabling the button isn't enough to reach Low. Its picture must also stop being a
             // raycast target.
             t.high.setEnabled(false);
             t.high.object().component<Image>()->raycastTarget = false;
         },
         &TwoButtons::overlap,
         {"Low down", "Low up", "Low click"}},
        {"a picture drawn over a button takes the press",
         [](TwoButtons& t) { t.ui.picture("Cover", 0, 0, 800, 480); },
         &TwoButtons::lowOnly,
         {}},
        {"a label over a button lets the press through",
         [](TwoButtons& t) {
             t.ui.rect("Label", 0, 0, 800, 480).add<Text>().text = "over everything";
         },
         &TwoButtons::lowOnly,
         {"Low down", "Low up", "Low click"}},
    };
    for (const Case& c : cases) {
        TwoButtons t;  // a fresh screen per case
        c.setup(t);
        // Applies the member pointer to this case's own screen, after setup has changed it.
        t.ui.tap(t.*(c.at));
        EXPECT_EQ(t.ui.calls(), c.expected) << c.what;
    }
}

TEST_F(ButtonHits, PressOnAChildPictureGoesToTheButtonAboveIt) {
    // The position is relative to Low, whose corner is at (100, 100). The icon thus covers
    // 110..130 both ways, and the tap at (115, 115) lands on it. The icon has no button of its
    // own, so the press goes to its parent.
    ui.picture("Icon", 10, 10, 20, 20, &low.object());  // inside Low, drawn over it
    ui.tap(test::UiFixture::screen(115, 115));
    EXPECT_EQ(ui.calls(), (Calls{"Low down", "Low up", "Low click"}));
}

TEST_F(ButtonHits, DownOnPressUpOnReleaseClickOnlyWhenReleasedOverIt) {
    ui.input.injectPointerDown(0, lowOnly);
    ui.tw.frame();
    EXPECT_EQ(ui.calls(), (Calls{"Low down"}));
    EXPECT_TRUE(low.isPressed());
    ui.input.injectPointerMove(neither);
    ui.tw.frame();
    ui.input.injectPointerUp(0, neither);
    ui.tw.frame();
    EXPECT_EQ(ui.calls(), (Calls{"Low down", "Low up"})) << "released elsewhere: no click";
    EXPECT_FALSE(low.isPressed());

    ui.calls().clear();
    ui.input.injectPointerDown(0, lowOnly);
    ui.tw.frame();
    // The point (250, 175) is inside Low's rectangle too, but the topmost button there is High, so
    // it doesn't count as a release over Low. High gets no call either, since the press didn't
    // start on it.
    ui.input.injectPointerUp(0, overlap);  // over High now, which sits on top of Low
    ui.tw.frame();
    EXPECT_EQ(ui.calls(), (Calls{"Low down", "Low up"}));
}

TEST_F(ButtonHits, EachFingerPressesItsOwnButton) {
    ui.input.injectTouchDown(0, lowOnly);
    ui.input.injectTouchDown(1, highOnly);
    ui.tw.frame();
    // The second finger lifts first, to show that its release leaves the first finger's button
    // held.
    ui.input.injectTouchUp(1, highOnly);
    ui.tw.frame();
    EXPECT_EQ(ui.calls(), (Calls{"Low down", "High down", "High up", "High click"}));
    EXPECT_TRUE(low.isPressed());
    ui.input.injectTouchUp(0, lowOnly);
    ui.tw.frame();
    EXPECT_EQ(ui.calls().back(), "Low click");
}

TEST_F(ButtonHits, HeldButtonThatIsHiddenGetsItsUpSoNothingStaysHeld) {
    ui.input.injectPointerDown(0, lowOnly);
    ui.tw.frame();
    // Hiding a held button must end the press by the next frame. Otherwise whatever the down
    // started would go on, as no later release could reach the hidden button.
    low.object().setActive(false);
    ui.tw.frame();
    EXPECT_EQ(ui.calls(), (Calls{"Low down", "Low up"}));
    ui.input.injectPointerUp(0, lowOnly);
    ui.tw.frame();
    EXPECT_EQ(ui.calls(), (Calls{"Low down", "Low up"})) << "no second up, no click";
}

TEST_F(ButtonHits, ClickFromCodeRunsOverTheNextFrame) {
    auto& sys = UiSystem::of(ui.tw.world());
    // Returns whether the click was accepted. An accepted one waits for the next frame, so the
    // call list is still empty right after it.
    ASSERT_TRUE(sys.click(low));
    EXPECT_TRUE(ui.calls().empty());
    ui.tw.frame();
    EXPECT_EQ(ui.calls(), (Calls{"Low down", "Low up", "Low click"}));

    // Each of the three reasons for a refusal is tried alone, with the one before it undone first.
    // A refused click leaves nothing behind, so the count stays at the three calls of the first
    // click.
    high.interactable = false;
    EXPECT_FALSE(sys.click(high));
    high.interactable = true;
    high.object().setActive(false);
    EXPECT_FALSE(sys.click(high));
    high.object().setActive(true);
    high.setEnabled(false);
    EXPECT_FALSE(sys.click(high));
    ui.tw.frame();
    EXPECT_EQ(ui.calls().size(), 3u);
}

TEST_F(ButtonHits, ClickFromCodeOnAButtonHiddenBeforeItRunsIsDropped) {
    auto& sys = UiSystem::of(ui.tw.world());
    ASSERT_TRUE(sys.click(low));
    // The click was accepted while Low was visible, so the state has to be checked again when the
    // click runs.
    low.object().setActive(false);
    ui.tw.frame();
    EXPECT_TRUE(ui.calls().empty());
    EXPECT_TRUE(ui.tw.logged("ui: press on /Canvas/Low ignored: hidden or not interactable"));

    ASSERT_TRUE(sys.click(high));
    // Destroys the object while its click is still waiting. The frames that follow must drop the
    // click, and the reference high must not be used from here on.
    ui.tw.world().destroy(high.object());
    ui.tw.frame();
    ui.tw.frame();
    EXPECT_TRUE(ui.calls().empty());
}

TEST_F(ButtonHits, PressAndReleaseFromCodeHoldTheButtonBetween) {
    auto& sys = UiSystem::of(ui.tw.world());
    ASSERT_TRUE(sys.press(low));
    // Several frames pass without a release, so a press from code holds the button and doesn't end
    // by itself.
    ui.tw.frames(3);
    EXPECT_EQ(ui.calls(), (Calls{"Low down"}));
    EXPECT_TRUE(low.isPressed());
    sys.release(low);
    ui.tw.frame();
    EXPECT_EQ(ui.calls(), (Calls{"Low down", "Low up", "Low click"}));
    sys.release(low);  // nothing held: nothing happens
    ui.tw.frame();
    EXPECT_EQ(ui.calls().size(), 3u);
}

TEST_F(ButtonHits, LookFollowsPressedAndDisabledStates) {
    Image& img = *low.object().component<Image>();
    img.color = Vec4(1, 1, 1, 1);
    // Builds a new draw list on each call, so it sees the button's present state. at(0) throws if
    // nothing was drawn, where plain indexing would read out of bounds.
    auto drawnColour = [&] {
        UiDrawList list;
        buildUiDrawList(ui.tw.world(), 800, 480, list);
        return list.vertices.at(0).color;  // Low draws first
    };
    EXPECT_EQ(drawnColour(), low.normalColor);
    ui.input.injectPointerDown(0, lowOnly);
    ui.tw.frame();
    EXPECT_EQ(drawnColour(), low.pressedColor);
    ui.input.injectPointerUp(0, lowOnly);
    ui.tw.frame();
    // Needs no frame to show: the next draw list already uses the disabled colour.
    low.interactable = false;
    EXPECT_EQ(drawnColour(), low.disabledColor);
    EXPECT_EQ(img.color, Vec4(1)) << "the image's own colour is left alone";
}

TEST_F(ButtonHits, HitTestReportsWhatAPressWouldReach) {
    auto& sys = UiSystem::of(ui.tw.world());
    EXPECT_EQ(sys.hitTest(ui.tw.world(), overlap).button, &high);
    EXPECT_EQ(sys.hitTest(ui.tw.world(), lowOnly).button, &low);
    // A miss is reported by a null button together with node -1.
    const UiHit none = sys.hitTest(ui.tw.world(), neither);
    EXPECT_EQ(none.button, nullptr);
    EXPECT_EQ(none.node, -1);
}

}  // namespace
}  // namespace sb
