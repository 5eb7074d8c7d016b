/*
 * Feeds hand-built SDL events to handleSdlEvent and checks what the input queries then report. The
 * helpers fill in just the fields a test needs, and their defaults stand for a real device. Keys,
 * buttons and touches show up after the next tw.frame(), while window size and focus can be read
 * as soon as the event is handled. Controllers are matched by id, so one has to be connected
 * before its events count.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "support/TestWorld.h"

// The window's SDL events, built by hand: SDL need not be initialised to translate them.
namespace sb {
namespace {

SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// The which field tells a real mouse from one SDL imitates from touches; the default 0 counts as
// real.
SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1, not as pixels. The default device
// differs from SDL_MOUSE_TOUCHID, which marks touches SDL made from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// For a size change, SDL carries the new width in data1 and the height in data2.
SDL_Event windowEvent(Uint8 event, int w = 0, int h = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.data1 = w;
    e.window.data2 = h;
    return e;
}

class InputSdl : public ::testing::Test {
  protected:
    test::TestWorld tw;
    Input& in = Input::of(tw.world());
};

TEST_F(InputSdl, KeysMapToGameKeysAndRepeatsAreDropped) {
    in.handleSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_w));
    in.handleSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_F11));
    in.handleSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_5));
    in.handleSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_CAPSLOCK));  // not a game key
    tw.frame();
    EXPECT_TRUE(in.getKeyDown(Key::W));
    EXPECT_TRUE(in.getKeyDown(Key::F11));
    EXPECT_TRUE(in.getKeyDown(Key::Num5));

    in.handleSdlEvent(keyEvent(SDL_KEYUP, SDLK_w));
    // Were this repeat taken as a press, W would go down again one frame after its release; the
    // second frame below rules that out.
    in.handleSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_w, 1));  // a repeat arriving late
    tw.frame();
    EXPECT_TRUE(in.getKeyUp(Key::W));
    tw.frame();
    EXPECT_FALSE(in.getKey(Key::W));
}

TEST_F(InputSdl, AndroidBackButtonIsTheBackKey) {
    in.handleSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_AC_BACK));
    tw.frame();
    EXPECT_TRUE(in.getKeyDown(Key::Escape));
}

TEST_F(InputSdl, MouseEventsSdlMadeFromTouchesAreDropped) {
    in.handleSdlEvent(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6, SDL_TOUCH_MOUSEID));
    // SDL can imitate in both directions, mouse from touch and touch from mouse. Both copies are
    // dropped, or one press would be counted twice.
    in.handleSdlEvent(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
    tw.frame();
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_FALSE(in.getPointerButton(0));

    in.handleSdlEvent(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6));
    tw.frame();
    EXPECT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.pointerPosition(), Vec2(5, 6));
}

TEST_F(InputSdl, FingersGetSmallIdsAndWindowPixelPositions) {
    // The size must be known before the fingers arrive, because their fractions are scaled by it:
    // 0.25 * 1000 = 250 and 0.5 * 500 = 250.
    in.handleSdlEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1000, 500));
    EXPECT_EQ(in.screenSize(), Vec2(1000, 500));
    in.handleSdlEvent(finger(SDL_FINGERDOWN, 123456789, 0.25f, 0.5f));
    in.handleSdlEvent(finger(SDL_FINGERDOWN, 42, 0.75f, 0.1f));
    tw.frame();
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.touch(0).fingerId, 0);
    EXPECT_EQ(in.touch(0).position, Vec2(250, 250));
    EXPECT_EQ(in.touch(1).fingerId, 1);

    in.handleSdlEvent(finger(SDL_FINGERUP, 123456789, 0.25f, 0.5f));
    tw.frame();
    // Finger 0 has ended, so its id is free for SDL finger 777. The list keeps the order of
    // arrival, which puts the new finger after finger 1, at index 1.
    in.handleSdlEvent(finger(SDL_FINGERDOWN, 777, 0.5f, 0.5f));
    tw.frame();
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.touch(1).fingerId, 0) << "a freed id is handed out again";
}

TEST_F(InputSdl, FocusLossReleasesHeldKeys) {
    in.handleSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_d));
    tw.frame();
    // No key-up event is sent here; losing the focus alone has to release the key, or D would stay
    // held.
    in.handleSdlEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    tw.frame();
    EXPECT_TRUE(in.getKeyUp(Key::D));
}

TEST_F(InputSdl, TheWindowOrTheAppInFrontHasTheFocusAndLosingItLetsGo) {
    EXPECT_TRUE(in.hasFocus()) << "a run starts in front";
    SDL_Event background{};
    background.type = SDL_APP_DIDENTERBACKGROUND;
    SDL_Event foreground{};
    foreground.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_Event leaving{};
    leaving.type = SDL_APP_WILLENTERBACKGROUND;
    // Pairs of leaving and returning. The third row sends only the "will enter" event, so that one
    // must be enough to lose the focus.
    const struct {
        SDL_Event away, back;
    } cases[] = {
        {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
        {background, foreground},
        {leaving, foreground},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.away.type);
        in.handleSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_w));
        tw.frame();
        // The focus changes at once, but the release of W is input like any other and needs the
        // frame below.
        in.handleSdlEvent(c.away);
        EXPECT_FALSE(in.hasFocus());
        tw.frame();
        EXPECT_TRUE(in.getKeyUp(Key::W)) << "nothing stays held";
        in.handleSdlEvent(c.away);  // said twice: still away
        EXPECT_FALSE(in.hasFocus());
        in.handleSdlEvent(c.back);
        EXPECT_TRUE(in.hasFocus());
        // Finishes the row in front and with W up, which the next row takes for granted when it
        // presses W again.
        tw.frame();
    }
}

TEST_F(InputSdl, ControllerSticksGrowUpwards) {
    in.injectGamepadConnected(4);
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 4;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    // SDL's stick y grows downwards, so the sign is flipped. +32768 does not fit in the 16-bit
    // field, whose maximum is 32767, yet the result still has to be exactly 1.
    e.caxis.value = -32768;  // pushed fully away from the player
    in.handleSdlEvent(e);
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.which = 4;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_START;
    in.handleSdlEvent(b);
    tw.frame();
    ASSERT_EQ(in.gamepadCount(), 1);
    EXPECT_FLOAT_EQ(in.gamepad(0)->axis(GamepadAxis::LeftY), 1.0f);
    EXPECT_TRUE(in.gamepad(0)->buttonDown(GamepadButton::Start));
}

}  // namespace
}  // namespace sb
