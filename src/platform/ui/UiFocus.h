#pragma once

#include <vector>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"

namespace sb {

class Button;
class Component;
class FocusGroup;
class Slider;
class UiLayout;
class UiPainter;

// Menus and dialogs without a finger: the keyboard focus. Each frame (step 1, after the UI's
// own presses) it looks at the focus groups on screen and takes the one drawn on top; its
// controls are those a finger could press now (shown, switched on, interactable, on top at
// their centre). Then:
// - Up, Down, Left, Right, the d-pad and the left stick move the focus to the nearest control
//   that way; Tab and Shift+Tab to the next and previous one in reading order. On a focused
//   slider Left and Right change its value by a tenth instead.
// - Enter and the controller's A press the focused button, as a finger's tap does.
// - The controller's B presses the group's back button.
// The focus is drawn as a frame around the control once a key or the controller has been
// used, and hidden again by a touch or a mouse press, which also forget it. A group that comes
// up focuses its `first` button; a focused control that goes (hidden, covered) hands the focus
// to the group's first again. The Escape key is not the focus's: screens give it their own
// meaning.
class UiFocus : public WorldSystem {
  public:
    static constexpr float kSliderStep = 0.1f;
    static constexpr float kStickThreshold = 0.5f;
    static constexpr double kRepeatDelay = 0.4;    // seconds a held stick waits, then
    static constexpr double kRepeatPeriod = 0.15;  // moves on this often

    // The world's instance (and its UiSystem), added on first use.
    static UiFocus& of(World& world);

    void onFrameBegin(World& world) override;

    // The focused control (a Button or Slider) and whether its frame shows.
    Component* focused() const { return focused_.get(); }
    bool visible() const { return visible_ && focused_; }

    // Draws the frame around the focused control, over everything else.
    void paint(const UiLayout& layout, UiPainter& painter) const;

    void addGroup(FocusGroup& group);
    void removeGroup(FocusGroup& group);

  private:
    enum class Move { None, Up, Down, Left, Right, Next, Previous };
    struct Target {
        Component* control = nullptr;
        Button* button = nullptr;
        Slider* slider = nullptr;
        Vec2 centre{0};  // layout pixels, +y down
        Vec2 half{0};    // half its width and height there
        int order = 0;   // drawing order
    };

    Move readMove(World& world);
    std::vector<Target> targetsOf(FocusGroup& group, const UiLayout& layout) const;
    static int step(const std::vector<Target>& targets, int from, Move move);
    void publish();

    std::vector<Ref<FocusGroup>> groups_;
    Ref<FocusGroup> group_;  // the group that has the focus
    Ref<Component> focused_;
    bool visible_ = false;
    bool moved_ = false;      // the player moved the focus since its group came up
    Move held_ = Move::None;  // the stick's direction while it stays pushed
    double nextRepeat_ = 0;
};

}  // namespace sb
