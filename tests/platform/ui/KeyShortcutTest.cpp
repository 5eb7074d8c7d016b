/*
 * Drives a button through a shortcut with injected key, gamepad and mouse input, and compares the
 * ordered log of down, up and click calls with what a finger would cause. Input takes effect only
 * as frames run, so each injection is followed by some frames before the log is read. The last
 * test leaves input aside and checks how key names are parsed when the field is written by
 * reflection.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiTestSupport.h"
#include "platform/core/Reflection.h"
#include "platform/ui/KeyShortcut.h"

namespace sb {
namespace {

using Calls = std::vector<std::string>;

// A fire button worked by Space, the gamepad's A and the primary mouse button.
struct FireKey {
    // Has to stay the first member: the two references below are initialised from it, in order of
    // declaration.
    test::UiFixture ui;
    Button& fire = ui.button("Fire", 600, 40, 100, 100);
    KeyShortcut& shortcut = fire.object().add<KeyShortcut>();
    FireKey() {
        shortcut.keys = {Key::Space};
        shortcut.padButtons = {GamepadButton::A};
        shortcut.mouseButton = 0;
        ui.tw.frame();
    }
    // Frames run between down and up so that the key is seen as held before it is let go.
    void tapSpace() {
        ui.input.injectKeyDown(Key::Space);
        ui.tw.frames(3);
        ui.input.injectKeyUp(Key::Space);
        ui.tw.frames(3);
    }
};

TEST(KeyShortcut, AKeyHeldAndLetGoWorksTheButtonAsAFingerWould) {
    FireKey f;
    f.ui.input.injectKeyDown(Key::Space);
    f.ui.tw.frames(5);
    // Only the press is logged while the key is held; up and click wait for the release.
    EXPECT_EQ(f.ui.calls(), Calls{"Fire down"});
    EXPECT_TRUE(f.fire.isPressed());
    f.ui.input.injectKeyUp(Key::Space);
    f.ui.tw.frames(3);
    EXPECT_EQ(f.ui.calls(), (Calls{"Fire down", "Fire up", "Fire click"}));
    EXPECT_FALSE(f.fire.isPressed());
}

TEST(KeyShortcut, GamepadButtonAndMouseOffTheUiWorkItToo) {
    FireKey f;
    f.ui.input.injectGamepadConnected(0);
    f.ui.input.injectGamepadButton(0, GamepadButton::A, true);
    f.ui.tw.frames(3);
    f.ui.input.injectGamepadButton(0, GamepadButton::A, false);
    f.ui.tw.frames(3);
    EXPECT_EQ(f.ui.calls(), (Calls{"Fire down", "Fire up", "Fire click"}));

    // The log keeps growing, so it is emptied to judge the mouse on its own.
    f.ui.calls().clear();
    f.ui.tap(test::UiFixture::screen(100, 400));  // empty screen: the mouse fires
    f.ui.tw.frames(3);
    EXPECT_EQ(f.ui.calls(), (Calls{"Fire down", "Fire up", "Fire click"}));
}

TEST(KeyShortcut, WorksOnlyWhatAFingerCouldPress) {
    struct Case {
        const char* what;
        std::function<void(FireKey&)> setup;
        Calls expected;
    };
    // An empty list means that not even a press may arrive. The dialog is a picture over the whole
    // 800 x 480 screen, added after the button, and blocks it without being a button itself.
    const Case cases[] = {
        {"the button is hidden", [](FireKey& f) { f.fire.object().setActive(false); }, {}},
        {"the button is greyed out", [](FireKey& f) { f.fire.interactable = false; }, {}},
        {"the button is switched off", [](FireKey& f) { f.fire.setEnabled(false); }, {}},
        {"a dialog covers it", [](FireKey& f) { f.ui.picture("Dialog", 0, 0, 800, 480); }, {}},
        {"nothing in the way", [](FireKey&) {}, {"Fire down", "Fire up", "Fire click"}},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case, so that one setup cannot leak into the next.
        FireKey f;
        c.setup(f);
        f.ui.tw.frame();
        f.tapSpace();
        EXPECT_EQ(f.ui.calls(), c.expected) << c.what;
    }
}

TEST(KeyShortcut, AClickOnAControlDoesNotAlsoWorkTheMouseShortcut) {
    FireKey f;
    Button& other = f.ui.button("Pause", 20, 400, 60, 60);
    (void)other;
    // This is the centre of Pause, which spans 20..80 by 400..460. The tap is also a primary mouse
    // press, so a shortcut that ignored what lies under the pointer would add Fire calls to the
    // log.
    f.ui.tap(test::UiFixture::screen(50, 430));
    f.ui.tw.frames(3);
    EXPECT_EQ(f.ui.calls(), (Calls{"Pause down", "Pause up", "Pause click"}));
}

TEST(KeyShortcut, AButtonHiddenWhileHeldIsLetGoOnce) {
    FireKey f;
    f.ui.input.injectKeyDown(Key::Space);
    f.ui.tw.frames(3);
    f.fire.object().setActive(false);
    f.ui.tw.frames(3);
    f.fire.object().setActive(true);
    f.ui.tw.frames(3);  // Space still held: no new press without a new key press
    f.ui.input.injectKeyUp(Key::Space);
    f.ui.tw.frames(3);
    // Hiding the button ends the press with an up but no click, and the later release of the key
    // adds nothing.
    EXPECT_EQ(f.ui.calls(), (Calls{"Fire down", "Fire up"}));
}

TEST(KeyShortcut, KeyNamesAreCheckedWhereTheyAreWritten) {
    const TypeInfo* type = TypeRegistry::get().find("KeyShortcut");
    ASSERT_NE(type, nullptr);
    test::TestWorld tw;
    KeyShortcut& k = tw.add<KeyShortcut>("k");
    const FieldInfo* keys = type->field("keys");
    ASSERT_NE(keys, nullptr);
    // The lower-case "x" is accepted for Key::X, and an empty string means there was no error.
    EXPECT_EQ(keys->assign(&k, Value(Value::List{Value("x"), Value("F11")})), "");
    EXPECT_EQ(k.keys, (std::vector<Key>{Key::X, Key::F11}));
    EXPECT_NE(keys->assign(&k, Value(Value::List{Value("Hyper")})), "");
}

}  // namespace
}  // namespace sb
