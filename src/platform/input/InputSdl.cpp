// The SDL side of Input: turns the window's SDL events into queued input events.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"

namespace sb {
namespace {

// Maps the layout-dependent keycode, not the physical scancode. The three range tests need
// letters, digits and function keys to sit in unbroken runs in Key: SDLK_c is SDLK_a + 2, so it
// becomes Key::A + 2. Anything unlisted becomes Key::None, which handleSdlEvent drops.
Key keyFromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
    // SDL's codes for F1 to F12 are consecutive; F13 and above fall through to the switch and end
    // as None.
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:  // the Android back button is the game's back key
            return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_INSERT:
            return Key::Insert;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_PAGEUP:
            return Key::PageUp;
        case SDLK_PAGEDOWN:
            return Key::PageDown;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_RSHIFT:
            return Key::RightShift;
        case SDLK_LCTRL:
            return Key::LeftControl;
        case SDLK_RCTRL:
            return Key::RightControl;
        case SDLK_LALT:
            return Key::LeftAlt;
        case SDLK_RALT:
            return Key::RightAlt;
        case SDLK_MINUS:
            return Key::Minus;
        case SDLK_EQUALS:
            return Key::Equals;
        case SDLK_COMMA:
            return Key::Comma;
        case SDLK_PERIOD:
            return Key::Period;
        case SDLK_SLASH:
            return Key::Slash;
        default:
            return Key::None;
    }
}

// SDL numbers the buttons left 1, middle 2, right 3, while Input wants secondary before middle, so
// subtracting one would swap those two. Side buttons give -1 and the caller ignores them.
int buttonFromSdl(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

// Empty for an axis outside the six listed, so the caller can skip it instead of casting an
// unchecked number to GamepadAxis.
std::optional<GamepadAxis> axisFromSdl(Uint8 a) {
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return GamepadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY:
            return GamepadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return GamepadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return GamepadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return GamepadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return GamepadAxis::RightTrigger;
        default:
            return std::nullopt;
    }
}

}  // namespace

// Translates one SDL event into inject calls, which wait for the next snapshot. The finger ids and
// the list of open controllers are changed right here, so events must be passed in the order SDL
// delivered them.
void Input::handleSdlEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // While a key is held SDL keeps sending key-down events marked as repeats; only the
            // first press counts as a change.
            if (e.key.repeat) return;
            Key k = keyFromSdl(e.key.keysym.sym);
            if (k == Key::None) return;
            if (e.type == SDL_KEYDOWN) {
                injectKeyDown(k);
            } else {
                injectKeyUp(k);
            }
            return;
        }
        // SDL's own mouse events made from touches (and touches made from the mouse) are
        // dropped: Input makes its own, the same way on every platform.
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            injectPointerMove(Vec2(e.motion.x, e.motion.y));
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            int b = buttonFromSdl(e.button.button);
            if (b < 0) return;
            Vec2 at(e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                injectPointerDown(b, at);
            } else {
                injectPointerUp(b, at);
            }
            return;
        }
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
            // The precise fields keep fractions of a wheel step, which trackpads and smooth wheels
            // produce and the integer fields lose.
            injectScroll(Vec2(e.wheel.preciseX, e.wheel.preciseY));
            return;
        // Android sends the app to the background and back.
        case SDL_APP_WILLENTERBACKGROUND:
        // One trip to the background can raise both events, so injectFocus(false) may be called
        // twice in a row.
        case SDL_APP_DIDENTERBACKGROUND:
            injectFocus(false);
            return;
        case SDL_APP_DIDENTERFOREGROUND:
            injectFocus(true);
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            const bool down = e.type == SDL_FINGERDOWN;
            // Only a finger going down may claim a new id. A motion or lift of a finger with no
            // recorded press gets -1 and is dropped.
            int id = sdlFinger(e.tfinger.touchId, e.tfinger.fingerId, down);
            if (id < 0) return;
            // SDL gives finger positions as fractions of the window, so they are scaled to the
            // units of the pointer: x = 0.5 in a window 800 wide is 400. This relies on
            // screenSize_ being current when the event arrives.
            Vec2 at(e.tfinger.x * screenSize_.x, e.tfinger.y * screenSize_.y);
            if (down) {
                injectTouchDown(id, at);
            } else if (e.type == SDL_FINGERMOTION) {
                injectTouchMove(id, at);
            } else {
                injectTouchUp(id, at);
                // Erased only after the lift was sent with this id. From here the id is free, so
                // the next finger to go down may receive the same number.
                sdlFingers_.erase({e.tfinger.touchId, e.tfinger.fingerId});
            }
            return;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // Opening a controller needs SDL's game controller subsystem to be running.
            if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
            // In this event "which" is a device index, good only for opening. The removed, axis
            // and button events carry the instance id instead, so that is what gets stored and
            // passed on.
            SDL_GameController* gc = SDL_GameControllerOpen(e.cdevice.which);
            if (!gc) return;
            int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
            for (auto& [known, handle] : controllers_) {
                if (known == id) {
                    SDL_GameControllerClose(gc);  // already open: drop the extra reference
                    return;
                }
            }
            // The list now owns this handle, until the controller is removed or closeControllers
            // runs.
            controllers_.push_back({id, gc});
            injectGamepadConnected(id);
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const int id = e.cdevice.which;
            // Erasing invalidates the iterator, so the loop must stop right after it. The
            // disconnect is sent even if no handle was found.
            for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
                if (it->first != id) continue;
                SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
                controllers_.erase(it);
                break;
            }
            injectGamepadDisconnected(id);
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto axis = axisFromSdl(e.caxis.axis);
            if (!axis) return;
            // The raw range is lopsided: 32767 gives 1, but -32768 gives slightly less than -1 and
            // is clamped. Triggers run from 0 upwards, so they end up in 0..1.
            float v = std::max(-1.0f, e.caxis.value / 32767.0f);
            // SDL's sticks grow downwards; the game's grow upwards.
            if (*axis == GamepadAxis::LeftY || *axis == GamepadAxis::RightY) v = -v;
            injectGamepadAxis(e.caxis.which, *axis, v);
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // SDL's button order is ours.
            if (e.cbutton.button < kGamepadButtonCount) {
                // The bound check above keeps the cast within GamepadButton; higher SDL buttons
                // are ignored.
                injectGamepadButton(e.cbutton.which, static_cast<GamepadButton>(e.cbutton.button),
                                    e.type == SDL_CONTROLLERBUTTONDOWN);
            }
            return;
        case SDL_WINDOWEVENT:
            // SDL sends this one whether the user or the program changed the size, so the separate
            // "resized" event needs no case. data1 is the width and data2 the height.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                setScreenSize(e.window.data1, e.window.data2);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                injectFocus(false);  // lets go of everything held
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                injectFocus(true);
            }
            return;
        default:
            return;
    }
}

// Small finger ids for SDL's device and finger pairs: the lowest one not in use, as long as
// the finger is down.
int Input::sdlFinger(int64_t touchDevice, int64_t finger, bool create) {
    // The device is part of the key because two touch devices may use the same finger number.
    auto key = std::make_pair(touchDevice, finger);
    if (auto it = sdlFingers_.find(key); it != sdlFingers_.end()) return it->second;
    if (!create) return -1;
    // Counts up from 0 until no entry holds the id. With 0, 1 and 2 in use, lifting finger 1 makes
    // 1 the next id given out, so ids stay small however large SDL's own are.
    int id = 0;
    while (std::any_of(sdlFingers_.begin(), sdlFingers_.end(),
                       [id](const auto& entry) { return entry.second == id; }))
        ++id;
    sdlFingers_[key] = id;
    return id;
}

// Handles are closed only while the subsystem is up, since shutting it down already frees them.
// The list is emptied either way, so a second call does nothing. No disconnect events are sent.
void Input::closeControllers() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        for (auto& [id, handle] : controllers_)
            SDL_GameControllerClose(static_cast<SDL_GameController*>(handle));
    }
    controllers_.clear();
}

}  // namespace sb
