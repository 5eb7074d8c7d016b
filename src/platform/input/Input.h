#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/World.h"
#include "platform/input/Gamepad.h"
#include "platform/input/Key.h"
#include "platform/input/Platform.h"
#include "platform/input/Touch.h"
#include "platform/math/Math.h"

union SDL_Event;

namespace sb {

// The frame's view of the player's input: keys, the pointer, touches and game controllers.
// Events arrive at any time (the window hands over SDL events; the automation runner and
// tests inject them) and wait in a queue; at the start of each frame (step 1) the queue is
// turned into a snapshot that holds still for the whole frame.
//
// Each control changes at most once per snapshot: a key pressed and released between two
// frames reads "down" in one frame and "up" in the next, so no tap is ever lost.
//
// The mouse acts as one touch (finger id kMouseFingerId) while its primary button is held,
// and the first finger on a touch screen drives the pointer and its primary button, so code
// written for either kind of screen works on both.
class Input : public WorldSystem {
  public:
    static constexpr int kMouseFingerId = -2;
    // Pointer axes are the pointer's movement in pixels times this, with +y up.
    static constexpr float kPointerAxisScale = 0.1f;
    static constexpr int kPointerButtons = 3;  // 0 primary, 1 secondary, 2 middle

    Input();
    ~Input() override;

    // The world's instance, added on first use.
    static Input& of(World& world);

    // The running platform, for the whole process (set from the command line).
    static Platform platform();
    static void setPlatform(Platform platform);

    // --- Feeding events -----------------------------------------------------------------
    // The window calls this for every SDL event it polls; events of no interest are ignored.
    // Window-size events update screenSize(); focus loss releases everything held.
    void handleSdlEvent(const SDL_Event& event);
    // Size of the window in the units of pointer positions (the window reports it at start).
    void setScreenSize(int width, int height);
    Vec2 screenSize() const { return screenSize_; }
    int screenWidth() const { return static_cast<int>(screenSize_.x); }
    int screenHeight() const { return static_cast<int>(screenSize_.y); }

    void injectKeyDown(Key key);
    void injectKeyUp(Key key);
    void injectPointerMove(Vec2 position);
    void injectPointerDown(int button, Vec2 position);
    void injectPointerUp(int button, Vec2 position);
    void injectScroll(Vec2 delta);
    void injectTouchDown(int fingerId, Vec2 position);
    void injectTouchMove(int fingerId, Vec2 position);
    void injectTouchUp(int fingerId, Vec2 position);
    void injectTouchCancel(int fingerId);
    void injectGamepadConnected(int id);
    void injectGamepadDisconnected(int id);
    void injectGamepadButton(int id, GamepadButton button, bool down);
    void injectGamepadAxis(int id, GamepadAxis axis, float value);
    // Lets go of every key, button and finger (window focus lost, scene reset by a test).
    void injectReleaseAll();
    // The window in front of the player (or the app in the foreground) or not. Losing it lets
    // go of everything held, since the releases would go to another window.
    void injectFocus(bool focused);
    bool hasFocus() const { return focused_; }

    // Takes this frame's snapshot; later calls in the same frame do nothing. Runs in step 1.
    void update(World& world);
    void onFrameBegin(World& world) override { update(world); }

    // --- Keys ---------------------------------------------------------------------------
    bool getKey(Key key) const;      // held
    bool getKeyDown(Key key) const;  // went down this frame
    bool getKeyUp(Key key) const;    // went up this frame
    bool anyKey() const;
    bool anyKeyDown() const;

    // --- Pointer ------------------------------------------------------------------------
    // Window pixels, origin at the top-left corner.
    Vec2 pointerPosition() const { return pointer_; }
    Vec2 pointerDelta() const { return pointerDelta_; }  // since the last frame, +y down
    Vec2 pointerAxes() const {                           // +y up, scaled
        return Vec2(pointerDelta_.x, -pointerDelta_.y) * kPointerAxisScale;
    }
    Vec2 scrollDelta() const { return scroll_; }
    // Buttons outside 0..2 read false.
    bool getPointerButton(int button) const;
    bool getPointerButtonDown(int button) const;
    bool getPointerButtonUp(int button) const;

    // --- Touches ------------------------------------------------------------------------
    // Touches down this frame, and those lifted this frame (phase Ended or Canceled), in the
    // order they went down.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // Out of range gives a Touch with finger id -1 and phase Canceled.
    Touch touch(int index) const;
    const std::vector<Touch>& touches() const { return touches_; }

    // --- Game controllers ---------------------------------------------------------------
    int gamepadCount() const { return static_cast<int>(gamepads_.size()); }
    const Gamepad* gamepad(int index) const;  // null out of range
    // The first controller's axis and button (0 and false without one).
    float gamepadAxis(GamepadAxis axis) const;
    bool gamepadButton(GamepadButton button) const;

  private:
    enum class EventType : uint8_t {
        KeyDown,
        KeyUp,
        PointerMove,
        PointerDown,
        PointerUp,
        Scroll,
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        PadConnected,
        PadDisconnected,
        PadButtonDown,
        PadButtonUp,
        PadAxis,
        ReleaseAll,
    };
    struct Event {
        EventType type;
        int code = 0;  // key, button or axis
        int id = 0;    // finger or controller
        Vec2 position{0};
        float value = 0;
    };
    // What one event acts on, to hold back a second change of it until the next frame.
    using Control = std::pair<int, int64_t>;

    void push(Event e) { queue_.push_back(e); }
    // Applies an event; false when it must wait for the next snapshot.
    bool apply(const Event& e, std::set<Control>& changed);
    static std::optional<Control> controlOf(const Event& e);
    bool changeOnce(std::set<Control>& changed, Control c);
    bool beginTouch(int fingerId, Vec2 position, std::set<Control>& changed);
    bool endTouch(int fingerId, Vec2 position, TouchPhase phase, std::set<Control>& changed);
    void moveTouch(int fingerId, Vec2 position);
    bool releaseAll(std::set<Control>& changed);
    struct LiveTouch {
        Touch touch;
        Vec2 lastFrame{0};  // position at the last snapshot
    };
    LiveTouch* findLiveTouch(int fingerId);
    Gamepad* findGamepad(int id);
    int sdlFinger(int64_t touchDevice, int64_t finger, bool create);
    void closeControllers();

    std::vector<Event> queue_;
    int64_t lastFrame_ = -1;
    bool focused_ = true;
    Vec2 screenSize_{800, 480};

    std::array<bool, kKeyCount> keyHeld_{};
    std::array<bool, kKeyCount> keyDown_{};
    std::array<bool, kKeyCount> keyUp_{};

    Vec2 pointer_{0};
    Vec2 pointerAtLastFrame_{0};
    Vec2 pointerDelta_{0};
    Vec2 scroll_{0};
    std::array<bool, kPointerButtons> buttonHeld_{};
    std::array<bool, kPointerButtons> buttonDown_{};
    std::array<bool, kPointerButtons> buttonUp_{};
    int primaryFinger_ = -1;  // the real finger that drives the pointer, -1 if none

    std::vector<LiveTouch> live_;  // the snapshot being built
    std::vector<Touch> touches_;   // the published snapshot

    std::vector<Gamepad> gamepads_;

    // SDL bookkeeping: finger ids handed out per (device, finger), open controllers.
    std::map<std::pair<int64_t, int64_t>, int> sdlFingers_;
    std::vector<std::pair<int, void*>> controllers_;  // instance id, SDL_GameController*
};

}  // namespace sb
