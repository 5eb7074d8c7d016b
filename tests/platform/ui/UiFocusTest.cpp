// The keyboard and game-controller focus of menus and dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/ui/FocusGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiFocus.h"

namespace sb {
namespace {

using Calls = std::vector<std::string>;

// A menu of two rows: Play, Shop, Quit on top, Settings and Back below; a focus group on its
// panel that starts on Shop and goes back with Back.
struct Menu {
    // The fixture comes first because the initialisers below use it, and members are set up in the
    // order they are declared; the panel must likewise come before the buttons placed in it.
    test::UiFixture ui;
    SceneObject& panel = ui.rect("Menu", 0, 0, 800, 480);
    Button& play = ui.button("Play", 100, 300, 150, 60, &panel);
    Button& shop = ui.button("Shop", 325, 300, 150, 60, &panel);
    Button& quit = ui.button("Quit", 550, 300, 150, 60, &panel);
    Button& settings = ui.button("Settings", 100, 150, 150, 60, &panel);
    Button& back = ui.button("Back", 550, 150, 150, 60, &panel);
    FocusGroup& group = panel.add<FocusGroup>();
    UiFocus& focus = UiFocus::of(ui.tw.world());

    Menu() {
        group.first = {Ref<Button>(&shop)};
        group.back.reset(&back);
        // One frame lets the focus find the group, so that a test starts with Shop focused but not
        // yet shown.
        ui.tw.frame();
    }
    // Shift goes down first so that the same frame sees it held with the key. The key is down for
    // one frame; the frames after its release let the up and the click come through before the
    // caller looks.
    void key(Key k, bool shift = false) {
        if (shift) ui.input.injectKeyDown(Key::LeftShift);
        ui.input.injectKeyDown(k);
        ui.tw.frame();
        ui.input.injectKeyUp(k);
        if (shift) ui.input.injectKeyUp(Key::LeftShift);
        ui.tw.frames(2);
    }
    void pad(GamepadButton b) {
        ui.input.injectGamepadButton(0, b, true);
        ui.tw.frame();
        ui.input.injectGamepadButton(0, b, false);
        ui.tw.frames(2);
    }
    std::string focused() const {
        Component* c = focus.focused();
        return c ? c->object().name() : "none";
    }
};

TEST(UiFocus, TheFirstKeyShowsTheFocusThenArrowsAndTabMoveIt) {
    Menu m;
    EXPECT_EQ(m.focused(), "Shop") << "the group's first, not yet shown";
    EXPECT_FALSE(m.focus.visible());
    m.key(Key::Right);
    EXPECT_TRUE(m.focus.visible());
    EXPECT_EQ(m.focused(), "Shop") << "the first key only shows it";
    struct Step {
        Key key;
        bool shift;
        const char* to;
    };
    // Rows are at y 300 and 150, counted upward, so Down goes from Quit at x 550 to Back right
    // below, and Left from there crosses the gap to Settings. Tab follows the reading order, Play
    // to Back. Each step starts where the last one ended.
    const Step steps[] = {
        {Key::Right, false, "Quit"}, {Key::Right, false, "Quit"},  // nothing further right
        {Key::Down, false, "Back"},  {Key::Left, false, "Settings"},
        {Key::Up, false, "Play"},    {Key::Tab, false, "Shop"},
        {Key::Tab, true, "Play"},    {Key::Tab, true, "Back"},  // wraps round
        {Key::Tab, false, "Play"},
    };
    for (const Step& s : steps) {
        m.key(s.key, s.shift);
        EXPECT_EQ(m.focused(), s.to) << keyName(s.key) << (s.shift ? " with shift" : "");
    }
    EXPECT_TRUE(m.ui.calls().empty()) << "moving presses nothing";
    EXPECT_EQ(m.group.focused.get(), &m.play.object()) << "automation sees it";
    EXPECT_TRUE(m.group.highlighted);
}

TEST(UiFocus, EnterAndAPressTheFocusedButtonAndBTheBackButton) {
    Menu m;
    // Unlike an arrow, Return acts at once even though the focus is not shown yet. It also leaves
    // it shown, which is why the DpadLeft below moves straight from Shop to Play.
    m.key(Key::Return);
    EXPECT_EQ(m.ui.calls(), (Calls{"Shop down", "Shop up", "Shop click"}));
    m.ui.calls().clear();
    m.ui.input.injectGamepadConnected(0);
    m.pad(GamepadButton::DpadLeft);
    m.pad(GamepadButton::A);
    EXPECT_EQ(m.ui.calls(), (Calls{"Play down", "Play up", "Play click"}));
    m.ui.calls().clear();
    m.pad(GamepadButton::B);
    EXPECT_EQ(m.ui.calls(), (Calls{"Back down", "Back up", "Back click"}));
    EXPECT_EQ(m.focused(), "Play") << "B leaves the focus where it was";
    // Escape is the screens' own back key, not the focus's.
    m.ui.calls().clear();
    m.key(Key::Escape);
    EXPECT_TRUE(m.ui.calls().empty());
}

TEST(UiFocus, TheStickMovesOnceThenRepeatsWhileHeld) {
    Menu m;
    m.ui.input.injectGamepadConnected(0);
    m.pad(GamepadButton::DpadUp);  // shows the focus on Shop
    m.ui.input.injectGamepadAxis(0, GamepadAxis::LeftX, -0.9f);
    m.ui.tw.frame();
    EXPECT_EQ(m.focused(), "Play");
    m.ui.tw.frames(5);
    EXPECT_EQ(m.focused(), "Play") << "no repeat at once";
    // A swing to the other side counts as a new push and moves without waiting for the repeat.
    m.ui.input.injectGamepadAxis(0, GamepadAxis::LeftX, 0.9f);
    m.ui.tw.frame();
    EXPECT_EQ(m.focused(), "Shop");
    // Just past the delay gives the first repeat, Shop to Quit; Quit ends the row, so a further
    // one would change nothing.
    m.ui.tw.seconds(UiFocus::kRepeatDelay + 0.05);
    EXPECT_EQ(m.focused(), "Quit") << "held, it moves on";
    // At 0.2 the sideways axis no longer counts as pushed, so the other axis decides; negative is
    // down, from Quit to Back.
    m.ui.input.injectGamepadAxis(0, GamepadAxis::LeftX, 0.2f);
    m.ui.input.injectGamepadAxis(0, GamepadAxis::LeftY, -0.9f);
    m.ui.tw.frame();
    EXPECT_EQ(m.focused(), "Back");
}

TEST(UiFocus, OnlyWhatAFingerCouldPressTakesTheFocus) {
    Menu m;
    m.shop.interactable = false;  // greyed out: the first reachable one instead
    m.quit.object().setActive(false);
    m.ui.tw.frame();
    EXPECT_EQ(m.focused(), "Play");
    // The first press only shows the focus on Play; the second moves it. Back, in the lower row,
    // is the one pressable button further right.
    m.key(Key::Right);
    m.key(Key::Right);
    EXPECT_EQ(m.focused(), "Back") << "past Shop and Quit, which cannot be pressed";
    // A focused button that goes hands the focus back to the start.
    m.key(Key::Left);
    EXPECT_EQ(m.focused(), "Settings");
    m.settings.object().setActive(false);
    m.ui.tw.frame();
    EXPECT_EQ(m.focused(), "Play");
}

// A screen may make its first button pressable only after it shows (the world selection
// opens its worlds each frame): until the player moves the focus, it goes to it then.
TEST(UiFocus, AFirstButtonThatOpensLateStillTakesTheFocus) {
    Menu m;
    m.shop.interactable = false;
    m.ui.tw.frame();
    EXPECT_EQ(m.focused(), "Play");
    m.key(Key::Down);  // shown already: keys from the screen before
    m.shop.interactable = true;
    m.ui.tw.frame();
    EXPECT_EQ(m.focused(), "Shop");
    // This is the first real move, and from here the group's first no longer claims the focus,
    // though Shop can be pressed.
    m.key(Key::Left);
    EXPECT_EQ(m.focused(), "Play");
    m.ui.tw.frames(3);
    EXPECT_EQ(m.focused(), "Play") << "once moved, the focus stays where the player put it";
}

TEST(UiFocus, ADialogOnTopTakesTheFocusAndGivesItBack) {
    Menu m;
    m.key(Key::Down);  // shown on Shop
    // The dialog lies inside the menu's panel but has a group of its own, and while it is up that
    // group holds the focus in place of the menu's.
    SceneObject& dialog = m.ui.rect("Dialog", 200, 100, 400, 250, &m.panel);
    dialog.add<Image>();  // covers the buttons behind it
    Button& yes = m.ui.button("Yes", 220, 120, 150, 60, &dialog);
    Button& no = m.ui.button("No", 430, 120, 150, 60, &dialog);
    FocusGroup& confirm = dialog.add<FocusGroup>();
    confirm.first = {Ref<Button>(&no)};
    m.ui.tw.frame();
    EXPECT_EQ(m.focused(), "No");
    EXPECT_TRUE(m.focus.visible()) << "still shown: the keys are in use";
    EXPECT_EQ(m.group.focused.get(), nullptr) << "the menu behind has no focus";
    m.key(Key::Left);
    EXPECT_EQ(m.focused(), "Yes");
    m.key(Key::Up);
    EXPECT_EQ(m.focused(), "Yes") << "the menu's buttons are not the dialog's";
    (void)yes;
    dialog.setActive(false);
    m.ui.tw.frame();
    EXPECT_EQ(m.focused(), "Shop");
}

TEST(UiFocus, ATouchHidesTheFocusAndTheFrameIsDrawnOnlyWhileShown) {
    Menu m;
    // Counts the vertices, not the quads, drawn without an image. The focus frame is made of
    // these: four quads of 6 vertices add 24 to the count taken before it shows.
    auto frameQuads = [&] {
        UiDrawList list;
        buildUiDrawList(m.ui.tw.world(), 800, 480, list);
        int flat = 0;
        for (const UiDrawCommand& c : list.commands)
            flat += c.image == nullptr ? static_cast<int>(c.vertexCount) : 0;
        return flat;
    };
    const int plain = frameQuads();
    m.key(Key::Down);
    EXPECT_EQ(frameQuads(), plain + 4 * 6) << "a frame of four quads";
    // The point lies to the left of and below all the buttons, so the touch hides the focus
    // without pressing one.
    m.ui.tap(test::UiFixture::screen(50, 50));
    EXPECT_FALSE(m.focus.visible());
    EXPECT_EQ(frameQuads(), plain);
    EXPECT_EQ(m.focused(), "Shop") << "and it starts again from the first";
}

TEST(UiFocus, ArrowsSideToSideChangeAFocusedSlider) {
    Menu m;
    SceneObject& bar = m.ui.rect("Volume", 300, 50, 200, 30, &m.panel);
    bar.add<Image>();
    Slider& slider = bar.add<Slider>();
    slider.interactable = true;
    slider.setValue(0.5f);
    m.ui.tw.frame();
    m.key(Key::Down);  // shows it on Shop
    // The slider is centred right under Shop, at x 400, but Settings is in the row at y 150 and
    // the slider down at y 50, so the nearer row wins.
    m.key(Key::Down);
    EXPECT_EQ(m.focused(), "Settings") << "the nearest row down first";
    m.key(Key::Down);
    EXPECT_EQ(m.focused(), "Volume");
    // One press is a step of 0.1: 0.5 to 0.6, then two to the left give 0.4. Up still leaves the
    // slider, which takes just the sideways keys for itself.
    m.key(Key::Right);
    EXPECT_NEAR(slider.value(), 0.6f, 1e-5f);
    m.key(Key::Left);
    m.key(Key::Left);
    EXPECT_NEAR(slider.value(), 0.4f, 1e-5f);
    EXPECT_EQ(m.focused(), "Volume");
    m.key(Key::Up);
    EXPECT_NE(m.focused(), "Volume");
}

TEST(UiFocus, WithoutAGroupOnScreenKeysDoNothing) {
    Menu m;
    // The group and the buttons hang under the panel, so hiding it takes them all out at once.
    m.panel.setActive(false);
    m.ui.tw.frame();
    m.key(Key::Return);
    m.key(Key::Down);
    EXPECT_EQ(m.focus.focused(), nullptr);
    EXPECT_TRUE(m.ui.calls().empty());
}

}  // namespace
}  // namespace sb
