/*
 * Lays the canvases out into a flat list of nodes and answers which node or control lies at a
 * point. A build walks each canvas depth first, so a parent comes before its children and a later
 * index is drawn over an earlier one. At each index it compares the object with what the previous
 * build left there, and keeps the node or works it out again from its parent's. The queries read
 * the nodes, records and clip regions of the last build, while locating a single object works from
 * the live objects alone.
 */
#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentCast.h"

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

namespace sb {
namespace {

// Turns the x axis by the rotation and measures where it lands in the x-y plane: landing on (0, 1)
// gives a quarter turn. An axis that ends up pointing straight along z has no angle there, so it
// counts as 0.
float zAngle(const Quat& q) {
    const Vec3 x = q * Vec3(1, 0, 0);
    if (std::fabs(x.x) < 1e-9f && std::fabs(x.y) < 1e-9f) return 0.0f;
    return std::atan2(x.y, x.x);
}

}  // namespace

// The root's origin is its bottom-left corner. With a scale of 2, a 1600 by 900 window becomes a
// rectangle of 800 by 450 units; (0, 0) maps to pixel (0, 900) and (800, 450) to (1600, 0),
// because y is flipped.
UiNode UiLayout::rootNode(const Canvas& canvas, Vec2 windowSize) {
    const float s = canvas.scaleFor(windowSize);
    UiNode root;
    root.object = &canvas.object();
    root.rectMin = Vec2(0);
    root.rectMax = windowSize / s;
    root.toScreen = Affine2{s, 0, 0, -s, 0, windowSize.y};
    root.pxPerUnit = s;
    return root;
}

// The first live component of each kind wins. An image or label past the eighth is not stored but
// only sets the flag, so whoever draws must then go through the components instead.
UiParts UiLayout::partsOf(const SceneObject& object) {
    UiParts p;
    for (const auto& c : object.allComponents()) {
        if (c->isDestroyed()) continue;
        Component& comp = *c;
        if (!p.rect) p.rect = componentAs<UiRect>(comp);
        if (!p.slider) p.slider = componentAs<Slider>(comp);
        if (!p.mask) p.mask = componentAs<RectMask>(comp);
        if (!p.button) p.button = componentAs<Button>(comp);
        const Image* image = componentAs<Image>(comp);
        const Text* text = image ? nullptr : componentAs<Text>(comp);
        if (image && !p.image) p.image = image;
        if (text && !p.text) p.text = text;
        if (!image && !text) continue;
        if (p.pictureCount < UiParts::kMaxPictures)
            p.pictures[static_cast<size_t>(p.pictureCount++)] = {image, text};
        else
            p.morePictures = true;
    }
    return p;
}

// The anchors pick a part of the parent's rectangle and the size is added to it. In a parent 800
// wide, anchors 0 and 1 with size -20 give a width of 780; a pivot of 0.5 then sits at 400 and the
// node's own rectangle runs from -390 to 390. Without a rect component the node covers its parent,
// with the pivot in the middle.
UiNode UiLayout::childNode(SceneObject& object, const UiParts& parts, const UiNode& parent) {
    const Vec2 pmin = parent.rectMin, pmax = parent.rectMax;
    const Vec2 psize = pmax - pmin;
    const Transform& t = object.transform();
    Vec2 size, pivot, pivotPos;
    if (const UiRect* r = parts.rect) {
        const Vec2 lo = pmin + psize * r->anchorMin;
        const Vec2 hi = pmin + psize * r->anchorMax;
        size = glm::max(hi - lo + r->size, Vec2(0));
        pivot = r->pivot;
        pivotPos = lo + (hi - lo) * r->pivot;
    } else {
        size = glm::max(psize, Vec2(0));
        pivot = Vec2(0.5f);
        pivotPos = (pmin + pmax) * 0.5f;
    }
    // The local position is an offset from the anchored pivot point, not from the parent's origin.
    pivotPos += Vec2(t.localPosition().x, t.localPosition().y);

    UiNode node;
    node.object = &object;
    node.rectMin = -pivot * size;
    node.rectMax = (Vec2(1) - pivot) * size;
    const Vec3 scale = t.localScale();
    // Read from right to left: a point is scaled and turned about the pivot, moved to the pivot's
    // place in the parent, then taken to the screen by the parent.
    node.toScreen = parent.toScreen * Affine2::translation(pivotPos) *
                    Affine2::rotationScale(zAngle(t.localRotation()), Vec2(scale.x, scale.y));
    node.pxPerUnit = node.toScreen.uniformScale();
    // Zero marks a node without a usable scale; code that divides by this value has to test for it
    // first.
    if (!std::isfinite(node.pxPerUnit)) node.pxPerUnit = 0;
    return node;
}

bool UiLayout::Record::takeComponents(const SceneObject& object, bool matched) {
    const auto& list = object.allComponents();
    if (list.size() > static_cast<size_t>(kMaxComponents)) {
        // No list has a count of -1, so the next build cannot match this record either.
        componentCount = -1;  // never the same: worked out each time
        parts = partsOf(object);
        return false;
    }
    const int count = static_cast<int>(list.size());
    // A new record has a count of -1, so its unfilled arrays are never compared.
    bool same = matched && componentCount == count;
    uint32_t dead = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const Component* c = list[i].get();
        // The address alone is not enough: a new component of another type may sit where a deleted
        // one was.
        const std::type_info* type = &typeid(*c);
        if (c->isDestroyed()) dead |= 1u << i;
        if (same && (components[i] != c || types[i] != type)) same = false;
        components[i] = c;
        types[i] = type;
    }
    // A component being destroyed may still be in the list at the same address, yet it must drop
    // out of the parts.
    if (dead != destroyed) same = false;
    destroyed = dead;
    componentCount = count;
    if (!same) parts = partsOf(object);
    return same;
}

// Call this after the components are taken, since it reads the rect and mask found there, and
// after a slider has placed its rects, or the old values would be recorded.
bool UiLayout::Record::takeInputs(const SceneObject& object) {
    // Exact comparisons: a value that is not a number is never the same, and is worked out
    // again each time.
    bool same = true;
    auto take = [&](auto& field, const auto& value) {
        if (!(field == value)) {
            field = value;
            same = false;
        }
    };
    const Transform& t = object.transform();
    take(position, t.localPosition());
    take(rotation, t.localRotation());
    take(scale, t.localScale());
    if (const UiRect* r = parts.rect) {
        take(anchorMin, r->anchorMin);
        take(anchorMax, r->anchorMax);
        take(size, r->size);
        take(pivot, r->pivot);
    }
    // Switching a mask on or off counts as a changed input, so a kept node was masked in the
    // previous build exactly if it is now.
    take(masked, parts.mask && parts.mask->enabled());
    return same;
}

void UiLayout::build(const std::vector<Canvas*>& canvases, Vec2 windowSize) {
    // The old regions stay at hand during the build so that kept masks can move theirs across.
    std::swap(clips_, oldClips_);
    clips_.clear();
    count_ = 0;
    const uint64_t firstStamp = nextStamp_;
    windowSize_ = windowSize;
    for (Canvas* canvas : canvases) {
        const size_t index = count_++;
        UiNode root = rootNode(*canvas, windowSize);
        if (index == nodes_.size()) {
            nodes_.emplace_back();
            records_.emplace_back();
        }
        UiNode& slot = nodes_[index];
        // A slot last used for a child has a parent index, so it cannot pass for a canvas.
        const bool matched = slot.object == root.object && slot.parent == -1;
        const bool same = records_[index].takeComponents(canvas->object(), matched);
        const bool kept = matched && same && slot.rectMin == root.rectMin &&
                          slot.rectMax == root.rectMax && slot.toScreen == root.toScreen &&
                          slot.pxPerUnit == root.pxPerUnit;
        root.stamp = kept ? slot.stamp : nextStamp_++;
        slot = root;
        // The children get the local copy of the root, because adding nodes may move the slot.
        for (SceneObject* child : canvas->object().transform().children()) {
            if (child->activeSelf()) visit(*child, static_cast<int>(index), root, -1, kept);
        }
    }
    // Drops what a longer previous build left past the end.
    nodes_.resize(count_);
    records_.resize(count_);
    oldClips_.clear();
    // Each node worked out took one stamp, so the difference is their number.
    workedOut_ = static_cast<int>(nextStamp_ - firstStamp);
}

// Climbs to the nearest listed canvas, then lays out each object on the way back down. For a
// canvas itself the line is empty and the root node is returned. The result's stamp stays 0.
std::optional<UiNode> UiLayout::locate(const std::vector<Canvas*>& canvases, Vec2 windowSize,
                                       const SceneObject& object) {
    // The line of objects from the canvas down to this one, gathered bottom up.
    std::vector<SceneObject*> line;
    const Canvas* canvas = nullptr;
    for (const Transform* t = &object.transform(); t && !canvas; t = t->parent()) {
        for (const Canvas* c : canvases) {
            if (&c->object() == &t->object()) canvas = c;
        }
        if (!canvas) line.push_back(&t->object());
    }
    if (!canvas) return std::nullopt;
    UiNode node = rootNode(*canvas, windowSize);
    for (auto o = line.rbegin(); o != line.rend(); ++o) {
        if (!(*o)->activeSelf() || (*o)->isDestroyed()) return std::nullopt;
        const UiParts parts = partsOf(**o);
        // A bar puts its fill and handle in place before they are laid out.
        if (parts.slider && parts.slider->enabled()) parts.slider->applyToRects();
        node = childNode(**o, parts, node);
    }
    return node;
}

// Indexes are given out on the way down, parent first. A destroyed object returns before taking
// one, and its whole subtree is left out with it.
void UiLayout::visit(SceneObject& object, int parent, const UiNode& parentNode, int parentClip,
                     bool parentKept) {
    if (object.isDestroyed()) return;
    const size_t index = count_++;
    if (index == nodes_.size()) {
        nodes_.emplace_back();
        records_.emplace_back();
    }
    // What the previous build had here still holds if it was this object's under the same
    // parent, its parent was kept, and nothing it was worked out from has changed.
    UiNode& slot = nodes_[index];
    Record& rec = records_[index];
    const bool matched = slot.object == &object && slot.parent == parent;
    const bool sameComponents = rec.takeComponents(object, matched);
    // A bar puts its fill and handle in place before they are laid out, also when the bar
    // itself stays where it was.
    if (Slider* slider = rec.parts.slider; slider && slider->enabled()) slider->applyToRects();
    const bool sameInputs = rec.takeInputs(object);
    // The parent's state counts because the node is built on the parent's transform and rectangle:
    // once one node changes, everything below it is worked out again.
    const bool kept = parentKept && matched && sameComponents && sameInputs;

    // Read before the slot is overwritten, as it is needed to find the old region.
    const int oldClip = slot.clip;
    if (!kept) {
        slot = childNode(object, rec.parts, parentNode);
        slot.stamp = nextStamp_++;
    }
    slot.parent = parent;
    // Set even on a kept node, since the region list is rebuilt each time. If a mask earlier in
    // the order is switched on, a region that was at index 0 moves to 1.
    slot.clip = parentClip;
    if (rec.masked) {
        // A kept masked node's old index is that of its own region, not a parent's, so each old
        // region is moved out at most once.
        if (kept && oldClip >= 0 && static_cast<size_t>(oldClip) < oldClips_.size()) {
            // Its own region and those above it are as they were.
            clips_.push_back(std::move(oldClips_[static_cast<size_t>(oldClip)]));
        } else {
            // The mask's rectangle as it lies on screen, turned and scaled with its object.
            UiClipRegion own({slot.toScreen.apply(slot.rectMin),
                              slot.toScreen.apply(Vec2(slot.rectMax.x, slot.rectMin.y)),
                              slot.toScreen.apply(slot.rectMax),
                              slot.toScreen.apply(Vec2(slot.rectMin.x, slot.rectMax.y))});
            // Narrowing by the parent's region here means that one region stands for all masks
            // above, and a lookup needs no climb.
            clips_.push_back(parentClip >= 0
                                 ? clips_[static_cast<size_t>(parentClip)].intersect(own)
                                 : std::move(own));
        }
        slot.clip = static_cast<int>(clips_.size()) - 1;
    }
    // Children add nodes, which may move this one.
    const UiNode node = slot;
    const int self = static_cast<int>(index);
    for (SceneObject* child : object.transform().children()) {
        if (child->activeSelf()) visit(*child, self, node, node.clip, kept);
    }
}

// Searches from the front through all nodes. The pointer goes into the node list and does not
// outlive the next build.
const UiNode* UiLayout::find(const SceneObject& object) const {
    for (const UiNode& n : nodes_) {
        if (n.object == &object) return &n;
    }
    return nullptr;
}

const UiClipRegion* UiLayout::clipOf(const UiNode& node) const {
    if (node.clip < 0 || node.clip >= static_cast<int>(clips_.size())) return nullptr;
    return &clips_[node.clip];
}

// On false the output point is left untouched.
bool UiLayout::toLocal(const UiNode& node, Vec2 windowPos, Vec2& local) {
    Affine2 inv;
    if (!node.toScreen.inverse(inv)) return false;
    local = inv.apply(windowPos);
    return true;
}

// The point is brought into the node's frame, so turned and scaled nodes need only a plain
// rectangle test. The edges count as inside.
bool UiLayout::contains(const UiNode& node, Vec2 windowPos) const {
    Vec2 p;
    if (!toLocal(node, windowPos, p)) return false;
    return p.x >= node.rectMin.x && p.x <= node.rectMax.x && p.y >= node.rectMin.y &&
           p.y <= node.rectMax.y;
}

// Only the first image and first label are asked; further ones on the same object do not make it
// take presses.
bool UiLayout::takesPresses(const UiParts& p) {
    if (p.button && p.button->enabled()) return true;
    if (p.slider && p.slider->enabled() && p.slider->interactable) return true;
    if (p.image && p.image->enabled() && p.image->raycastTarget) return true;
    if (p.text && p.text->enabled() && p.text->raycastTarget) return true;
    return false;
}

UiHit UiLayout::hitTest(Vec2 windowPos) const {
    UiHit hit;
    // Backwards, so that what is drawn last is tried first.
    for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
        const UiNode& n = nodes_[i];
        if (!takesPresses(parts(i)) || !contains(n, windowPos)) continue;
        if (const UiClipRegion* clip = clipOf(n); clip && !clip->contains(windowPos)) continue;
        hit.node = i;
        // The press belongs to the nearest button or interactable slider at or above it.
        for (int k = i; k >= 0; k = nodes_[k].parent) {
            const UiParts& p = parts(k);
            if (Button* b = p.button; b && b->enabled()) {
                hit.button = b;
                return hit;
            }
            if (Slider* s = p.slider; s && s->enabled() && s->interactable) {
                hit.slider = s;
                return hit;
            }
        }
        // A picture that takes presses but belongs to no control still ends the search: it shields
        // whatever lies beneath.
        return hit;
    }
    return hit;
}

}  // namespace sb
