#pragma once

#include <optional>
#include <vector>

#include "platform/core/World.h"
#include "platform/math/Math.h"
#include "platform/ui/Affine2.h"
#include "platform/ui/UiClipRegion.h"

namespace sb {

class Button;
class Canvas;
class Slider;

// One laid-out UI object. Its rectangle is in its own frame (reference pixels, +y up, origin
// at the pivot); toScreen maps that frame to window pixels (origin top-left, +y down).
struct UiNode {
    SceneObject* object = nullptr;
    int parent = -1;  // index of the parent node, -1 for a canvas
    Vec2 rectMin{0}, rectMax{0};
    Affine2 toScreen;
    float pxPerUnit = 1;  // window pixels per reference pixel here
    int clip = -1;        // the region its drawing and presses are kept in, -1 for none
};

// What a press at a point reaches: the top-most object there that takes presses, and the
// button or interactable slider it belongs to (itself or the nearest one above it).
struct UiHit {
    int node = -1;
    Button* button = nullptr;
    Slider* slider = nullptr;
};

// The screen UI of a world laid out for one window size, in drawing order.
class UiLayout {
  public:
    // `canvases` are the root canvases to lay out, already in drawing order.
    void build(const std::vector<Canvas*>& canvases, Vec2 windowSize);
    // The node build() would give `object`, worked out along its own line of parents only:
    // what one object's place costs, not the whole UI's. Its parent and clip are left at -1.
    // Nothing where build() would not lay it out (not under one of `canvases`, or hidden,
    // or destroyed on the way).
    static std::optional<UiNode> locate(const std::vector<Canvas*>& canvases, Vec2 windowSize,
                                        const SceneObject& object);

    const std::vector<UiNode>& nodes() const { return nodes_; }
    Vec2 windowSize() const { return windowSize_; }
    const UiNode* find(const SceneObject& object) const;
    // The region the masks at and above the node leave it (null without a mask).
    const UiClipRegion* clipOf(const UiNode& node) const;

    bool contains(const UiNode& node, Vec2 windowPos) const;
    // The point in the node's own frame; false if the node is flattened to nothing.
    static bool toLocal(const UiNode& node, Vec2 windowPos, Vec2& local);
    // Nodes whose masks leave out the point are passed over.
    UiHit hitTest(Vec2 windowPos) const;

  private:
    static UiNode rootNode(const Canvas& canvas, Vec2 windowSize);
    // A child's node from its parent's, without its parent index and clip.
    static UiNode childNode(SceneObject& object, const UiNode& parent);
    void visit(SceneObject& object, int parent, const UiNode& parentNode, int parentClip);
    static bool takesPresses(const SceneObject& object);

    std::vector<UiNode> nodes_;
    std::vector<UiClipRegion> clips_;
    Vec2 windowSize_{0};
};

}  // namespace sb
