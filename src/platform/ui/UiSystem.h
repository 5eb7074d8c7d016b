#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/math/Math.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiLayout.h"

namespace sb {

class Button;
class Canvas;
class Font;
class Image;
class Slider;
class Sprite;

// The screen UI's service: takes presses to buttons and sliders at the start of each frame
// (step 1, right after the input snapshot), and builds the draw list the renderer shows.
//
// A finger (or the mouse) that goes down reaches the top-most object under it that takes
// presses (a button, an interactable slider, an image or a label marked as a target), and
// through it the nearest button or slider at or above that object. A button runs onDown if it
// is interactable; lifting the finger runs its onUp and, if the finger is still over it,
// onClick. Should the pressed button be hidden or switched off before the finger lifts, it
// gets its onUp then, so a held control never stays held.
//
// Positions are window pixels, top-left origin, as Input reports them; when the draw list is
// built for a different pixel size (a high-density display), presses are scaled to it.
class UiSystem : public WorldSystem {
  public:
    // The world's instance (and the world's Input), added on first use.
    static UiSystem& of(World& world);

    void onFrameBegin(World& world) override;

    // From code (the automation runner): a press and release of the button in the next
    // frame's step 1, with onDown, onUp and onClick. False, and nothing queued, when the button
    // is hidden, switched off or not interactable. The state is checked again when it runs.
    bool click(Button& button);
    // A press from code that is held until release(); the release counts as lifted over it.
    bool press(Button& button);
    bool release(Button& button);

    // What a press at a window position would reach now.
    UiHit hitTest(World& world, Vec2 windowPos);
    // Whether a finger could press the button now: shown, switched on, interactable and on top
    // at its own centre (not covered by a dialog).
    bool reachable(World& world, const Button& button);
    // Whether a finger at the window position would land on the object: it is shown, and the
    // top-most thing there that takes presses is the object, one of its children, or nothing.
    bool reaches(World& world, const SceneObject& object, Vec2 windowPos);
    // Whether a finger could put itself on the object now: shown, and not covered at its own
    // centre (by a dialog, say). For controls that are not buttons, such as a stick.
    bool uncovered(World& world, const SceneObject& object);
    // The object's rectangle on screen (bottom-left, bottom-right, top-right, top-left in
    // window pixels); nothing if it is not shown on a canvas.
    std::optional<std::array<Vec2, 4>> screenCorners(World& world, const SceneObject& object);
    // A window position in the object's own frame (reference pixels from its pivot, +y up).
    std::optional<Vec2> screenToLocal(World& world, const SceneObject& object, Vec2 windowPos);
    // The UI laid out as it stands now (valid until the next call that lays it out).
    const UiLayout& layout(World& world);

    // Lays the UI out for a window of this many pixels and fills `out` (cleared first).
    void buildDrawList(World& world, int widthPx, int heightPx, UiDrawList& out);
    // What the last draw list cost: the nodes it laid out anew and those it drew anew (the
    // others it kept as they were).
    struct DrawWork {
        int laidOut = 0;
        int redrawn = 0;
    };
    DrawWork lastDrawWork() const { return work_; }
    // Forgets the layout and the triangles kept from earlier frames: the next layout and draw
    // list are worked out whole.
    void forgetKept();
    // The size the UI is laid out for: that of the last draw list, else Input's screen size.
    Vec2 layoutSize(World& world) const;

    // Canvases register themselves while they are enabled.
    void addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);
    // The canvases laid out as roots, in drawing order. The list is kept from one call to the
    // next (the layout asks for it at every lookup of a control) until a canvas comes or goes,
    // is shown, hidden, destroyed or moved, or gets another sortingOrder; the reference holds
    // until the next call.
    const std::vector<Canvas*>& rootCanvases() const;

  private:
    enum class CodeAction : uint8_t { Click, Press, Release };
    struct Queued {
        CodeAction action;
        Ref<Button> button;
    };
    struct Press {
        int finger;  // the touch's finger id; kCodeFinger for presses from code
        Ref<Button> button;
        Ref<Slider> slider;
    };
    static constexpr int kCodeFinger = -1000;

    // The object's node as the layout would have it, worked out along its parents alone.
    std::optional<UiNode> locate(World& world, const SceneObject& object) const;
    void dropLostPresses();
    void runQueued();
    void pressButton(int finger, Button& button);
    void releaseButton(Press& press, bool over);
    void dragSlider(Slider& slider, Vec2 windowPos);
    Vec2 toLayout(World& world, Vec2 inputPos) const;

    struct CanvasEntry {
        Ref<Canvas> canvas;
        uint64_t order;
    };
    // What one picture or label of a node was drawn from, beside the node's place.
    struct PictureInputs {
        UiParts::Picture picture;
        bool shown = false;
        // A picture's
        const Sprite* sprite = nullptr;
        Vec4 color{0};
        Vec4 tint{0};
        int fillMethod = 0, fillOrigin = 0;
        bool fillClockwise = false;
        float fillAmount = 0;
        // A label's (and its colour above)
        std::string text;
        int fontSize = 0, minFontSize = 0, alignment = 0;
        bool wrap = false;
    };
    // The triangles one node drew, kept while its stamp and what it drew from stay the same.
    struct NodePaint {
        uint64_t stamp = 0;  // 0: nothing kept
        const Font* font = nullptr;
        uint64_t fontGeneration = 0;
        std::vector<PictureInputs> inputs;
        UiDrawList drawn;
    };
    // The tint and sprite a button gives the image that shows its state.
    struct Look {
        const Image* image;
        const Button* button;
    };
    void paintNode(const UiLayout& layout, int index, const std::vector<Look>& looks, Font* font,
                   UiDrawList& out);
    bool rootsCurrent() const;
    std::vector<CanvasEntry> canvases_;
    uint64_t nextOrder_ = 0;
    World* world_ = nullptr;  // the canvases' world, whose activation stamp the roots follow
    // The roots as last worked out, with what they were worked out from: the world's
    // activation stamp and each root's sortingOrder.
    mutable std::vector<Canvas*> roots_;
    mutable std::vector<int> rootOrders_;
    mutable std::vector<const CanvasEntry*> live_;  // scratch
    mutable uint64_t rootsStamp_ = 0;
    mutable bool rootsStale_ = true;
    std::vector<Queued> queued_;
    std::vector<Press> presses_;
    UiLayout layout_;
    Vec2 drawSize_{0};
    std::vector<NodePaint> paint_;  // by node index
    std::vector<Look> looks_;
    DrawWork work_;
    std::vector<UiParts::Picture> pictures_;  // scratch
};

// The renderer's entry point: the world's UI as triangles for a window of that many pixels.
void buildUiDrawList(World& world, int widthPx, int heightPx, UiDrawList& out);

}  // namespace sb
