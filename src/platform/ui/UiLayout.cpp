#include "platform/ui/UiLayout.h"

#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

namespace sb {
namespace {

float zAngle(const Quat& q) {
    const Vec3 x = q * Vec3(1, 0, 0);
    if (std::fabs(x.x) < 1e-9f && std::fabs(x.y) < 1e-9f) return 0.0f;
    return std::atan2(x.y, x.x);
}

}  // namespace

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

UiNode UiLayout::childNode(SceneObject& object, const UiNode& parent) {
    // A bar puts its fill and handle in place before they are laid out.
    if (Slider* slider = object.component<Slider>(); slider && slider->enabled())
        slider->applyToRects();

    const Vec2 pmin = parent.rectMin, pmax = parent.rectMax;
    const Vec2 psize = pmax - pmin;
    const Transform& t = object.transform();
    Vec2 size, pivot, pivotPos;
    if (const UiRect* r = object.component<UiRect>()) {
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
    pivotPos += Vec2(t.localPosition().x, t.localPosition().y);

    UiNode node;
    node.object = &object;
    node.rectMin = -pivot * size;
    node.rectMax = (Vec2(1) - pivot) * size;
    const Vec3 scale = t.localScale();
    node.toScreen = parent.toScreen * Affine2::translation(pivotPos) *
                    Affine2::rotationScale(zAngle(t.localRotation()), Vec2(scale.x, scale.y));
    node.pxPerUnit = node.toScreen.uniformScale();
    if (!std::isfinite(node.pxPerUnit)) node.pxPerUnit = 0;
    return node;
}

void UiLayout::build(const std::vector<Canvas*>& canvases, Vec2 windowSize) {
    nodes_.clear();
    clips_.clear();
    windowSize_ = windowSize;
    for (Canvas* canvas : canvases) {
        nodes_.push_back(rootNode(*canvas, windowSize));
        const int index = static_cast<int>(nodes_.size()) - 1;
        const UiNode root = nodes_.back();
        for (SceneObject* child : canvas->object().transform().children()) {
            if (child->activeSelf()) visit(*child, index, root, -1);
        }
    }
}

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
        node = childNode(**o, node);
    }
    return node;
}

void UiLayout::visit(SceneObject& object, int parent, const UiNode& parentNode, int parentClip) {
    if (object.isDestroyed()) return;
    UiNode node = childNode(object, parentNode);
    node.parent = parent;
    node.clip = parentClip;
    if (const RectMask* mask = object.component<RectMask>(); mask && mask->enabled()) {
        // The mask's rectangle as it lies on screen, turned and scaled with its object.
        UiClipRegion own({node.toScreen.apply(node.rectMin),
                          node.toScreen.apply(Vec2(node.rectMax.x, node.rectMin.y)),
                          node.toScreen.apply(node.rectMax),
                          node.toScreen.apply(Vec2(node.rectMin.x, node.rectMax.y))});
        clips_.push_back(parentClip >= 0 ? clips_[parentClip].intersect(own) : std::move(own));
        node.clip = static_cast<int>(clips_.size()) - 1;
    }
    nodes_.push_back(node);
    const int index = static_cast<int>(nodes_.size()) - 1;
    for (SceneObject* child : object.transform().children()) {
        if (child->activeSelf()) visit(*child, index, node, node.clip);
    }
}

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

bool UiLayout::toLocal(const UiNode& node, Vec2 windowPos, Vec2& local) {
    Affine2 inv;
    if (!node.toScreen.inverse(inv)) return false;
    local = inv.apply(windowPos);
    return true;
}

bool UiLayout::contains(const UiNode& node, Vec2 windowPos) const {
    Vec2 p;
    if (!toLocal(node, windowPos, p)) return false;
    return p.x >= node.rectMin.x && p.x <= node.rectMax.x && p.y >= node.rectMin.y &&
           p.y <= node.rectMax.y;
}

bool UiLayout::takesPresses(const SceneObject& o) {
    if (const Button* b = o.component<Button>(); b && b->enabled()) return true;
    if (const Slider* s = o.component<Slider>(); s && s->enabled() && s->interactable) return true;
    if (const Image* i = o.component<Image>(); i && i->enabled() && i->raycastTarget) return true;
    if (const Text* t = o.component<Text>(); t && t->enabled() && t->raycastTarget) return true;
    return false;
}

UiHit UiLayout::hitTest(Vec2 windowPos) const {
    UiHit hit;
    for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
        const UiNode& n = nodes_[i];
        if (!takesPresses(*n.object) || !contains(n, windowPos)) continue;
        if (const UiClipRegion* clip = clipOf(n); clip && !clip->contains(windowPos)) continue;
        hit.node = i;
        // The press belongs to the nearest button or interactable slider at or above it.
        for (int k = i; k >= 0; k = nodes_[k].parent) {
            const SceneObject& o = *nodes_[k].object;
            if (Button* b = o.component<Button>(); b && b->enabled()) {
                hit.button = b;
                return hit;
            }
            if (Slider* s = o.component<Slider>(); s && s->enabled() && s->interactable) {
                hit.slider = s;
                return hit;
            }
        }
        return hit;
    }
    return hit;
}

}  // namespace sb
