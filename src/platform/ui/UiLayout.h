#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <typeinfo>
#include <vector>

#include "platform/core/World.h"
#include "platform/math/Math.h"
#include "platform/ui/Affine2.h"
#include "platform/ui/UiClipRegion.h"

namespace sb {

class Button;
class Canvas;
class Component;
class Image;
class RectMask;
class Slider;
class Text;
class UiRect;

// One laid-out UI object. Its rectangle is in its own frame (reference pixels, +y up, origin
// at the pivot); toScreen maps that frame to window pixels (origin top-left, +y down).
struct UiNode {
    SceneObject* object = nullptr;
    int parent = -1;  // index of the parent node, -1 for a canvas
    Vec2 rectMin{0}, rectMax{0};
    Affine2 toScreen;
    float pxPerUnit = 1;  // window pixels per reference pixel here
    int clip = -1;        // the region its drawing and presses are kept in, -1 for none
    // Changes whenever the node's place or its clip region is worked out anew (never 0 for a
    // laid-out node): what was drawn for a node with the same stamp still holds.
    uint64_t stamp = 0;
};

// The UI components of a laid-out object, found once and kept while its components stay the
// same. Switched-off ones are listed too: their state is read when it is used.
struct UiParts {
    static constexpr int kMaxPictures = 8;
    const UiRect* rect = nullptr;
    Slider* slider = nullptr;
    const RectMask* mask = nullptr;
    Button* button = nullptr;
    const Image* image = nullptr;  // the first one
    const Text* text = nullptr;    // the first one
    // The images and labels in component order, as they are drawn: one of the two is set.
    struct Picture {
        const Image* image = nullptr;
        const Text* text = nullptr;
    };
    std::array<Picture, kMaxPictures> pictures{};
    int pictureCount = 0;
    bool morePictures = false;  // more than pictures holds: walk the object's components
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
    // The UI components of nodes()[index]'s object.
    const UiParts& parts(int index) const { return records_[static_cast<size_t>(index)].parts; }
    Vec2 windowSize() const { return windowSize_; }
    // How many nodes the last build worked out anew (the others it kept as they were).
    int workedOut() const { return workedOut_; }
    const UiNode* find(const SceneObject& object) const;
    // The region the masks at and above the node leave it (null without a mask).
    const UiClipRegion* clipOf(const UiNode& node) const;

    bool contains(const UiNode& node, Vec2 windowPos) const;
    // The point in the node's own frame; false if the node is flattened to nothing.
    static bool toLocal(const UiNode& node, Vec2 windowPos, Vec2& local);
    // Nodes whose masks leave out the point are passed over.
    UiHit hitTest(Vec2 windowPos) const;

  private:
    // Everything a node is worked out from, beside its parent's node. A build keeps a node
    // whose object sits at the same place in the tree with the same inputs under a kept
    // parent, and works out the rest: moving one dot of a map costs that dot.
    struct Record {
        static constexpr int kMaxComponents = 12;  // objects with more are worked out each time
        Record() {}                                // filled by the build; not cleared first
        int componentCount = -1;
        uint32_t destroyed = 0;  // a bit for each component being destroyed
        std::array<const Component*, kMaxComponents> components;
        std::array<const std::type_info*, kMaxComponents> types;
        UiParts parts;
        Vec3 position{0}, scale{1};
        Quat rotation{1, 0, 0, 0};
        Vec2 anchorMin{0}, anchorMax{0}, size{0}, pivot{0};
        bool masked = false;
        // Takes the object's component list; true if the record held the same one, which
        // `matched` says it may (it was this object's).
        bool takeComponents(const SceneObject& object, bool matched);
        // Takes the node's inputs other than its parent's node; true if they are those the
        // record held.
        bool takeInputs(const SceneObject& object);
    };

    static UiNode rootNode(const Canvas& canvas, Vec2 windowSize);
    static UiParts partsOf(const SceneObject& object);
    // A child's node from its parent's, without its parent index and clip.
    static UiNode childNode(SceneObject& object, const UiParts& parts, const UiNode& parent);
    void visit(SceneObject& object, int parent, const UiNode& parentNode, int parentClip,
               bool parentKept);
    static bool takesPresses(const UiParts& parts);

    // A build overwrites the previous one's nodes and records in place: the node at an index
    // is matched against what the previous build had at that index.
    std::vector<UiNode> nodes_;
    std::vector<Record> records_;  // one for each node
    size_t count_ = 0;             // nodes laid out so far by the build under way
    std::vector<UiClipRegion> clips_;
    std::vector<UiClipRegion> oldClips_;  // the previous build's, while building
    uint64_t nextStamp_ = 1;
    int workedOut_ = 0;
    Vec2 windowSize_{0};
};

}  // namespace sb
