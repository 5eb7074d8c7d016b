#include "platform/ui/UiFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/input/Gamepad.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiSystem.h"

namespace sb {

namespace {

const Vec4 kFrameColor{1.0f, 0.78f, 0.12f, 1.0f};
constexpr float kFrameWidth = 3.0f;  // reference pixels
constexpr float kRowHeight = 12.0f;  // layout pixels: centres this close share a row

bool anyPad(const Input& in, GamepadButton b) {
    for (int i = 0; i < in.gamepadCount(); ++i) {
        if (in.gamepad(i)->buttonDown(b)) return true;
    }
    return false;
}

}  // namespace

UiFocus& UiFocus::of(World& world) {
    if (UiFocus* f = world.system<UiFocus>()) return *f;
    UiSystem::of(world);  // first: the focus's presses go through the UI's queue
    return world.addSystem<UiFocus>();
}

void UiFocus::addGroup(FocusGroup& group) {
    for (const Ref<FocusGroup>& g : groups_) {
        if (g.get() == &group) return;
    }
    groups_.emplace_back(&group);
}

void UiFocus::removeGroup(FocusGroup& group) {
    groups_.erase(std::remove_if(groups_.begin(), groups_.end(),
                                 [&](const Ref<FocusGroup>& g) { return !g || g.get() == &group; }),
                  groups_.end());
}

std::vector<UiFocus::Target> UiFocus::targetsOf(FocusGroup& group, const UiLayout& layout) const {
    std::vector<Target> out;
    const std::vector<UiNode>& nodes = layout.nodes();
    auto add = [&](Component& c, Button* b, Slider* s) {
        const UiNode* n = layout.find(c.object());
        if (!n) return;
        const Vec2 centre = n->toScreen.apply((n->rectMin + n->rectMax) * 0.5f);
        const UiHit hit = layout.hitTest(centre);
        if ((b && hit.button != b) || (s && hit.slider != s)) return;  // covered
        const Vec2 a = n->toScreen.apply(n->rectMin), z = n->toScreen.apply(n->rectMax);
        const Vec2 half(std::fabs(z.x - a.x) * 0.5f, std::fabs(z.y - a.y) * 0.5f);
        out.push_back({&c, b, s, centre, half, static_cast<int>(n - nodes.data())});
    };
    // A group inside this one (a panel over a menu) has its controls to itself.
    auto mine = [&](const Component& c) {
        return c.object().componentAbove<FocusGroup>() == &group;
    };
    for (Button* b : group.object().componentsBelow<Button>()) {
        if (b->isClickable() && mine(*b)) add(*b, b, nullptr);
    }
    for (Slider* s : group.object().componentsBelow<Slider>()) {
        if (s->interactable && s->isActiveAndEnabled() && mine(*s)) add(*s, nullptr, s);
    }
    // Reading order: rows from the top, left to right within a row.
    std::sort(out.begin(), out.end(), [](const Target& a, const Target& b) {
        const float ra = std::floor(a.centre.y / kRowHeight),
                    rb = std::floor(b.centre.y / kRowHeight);
        if (ra != rb) return ra < rb;
        if (a.centre.x != b.centre.x) return a.centre.x < b.centre.x;
        return a.order < b.order;
    });
    return out;
}

int UiFocus::step(const std::vector<Target>& targets, int from, Move move) {
    const int n = static_cast<int>(targets.size());
    if (n == 0) return -1;
    if (from < 0) return 0;
    if (move == Move::Next) return (from + 1) % n;
    if (move == Move::Previous) return (from + n - 1) % n;
    Vec2 dir(0);
    switch (move) {
        case Move::Up:
            dir = Vec2(0, -1);
            break;
        case Move::Down:
            dir = Vec2(0, 1);
            break;
        case Move::Left:
            dir = Vec2(-1, 0);
            break;
        case Move::Right:
            dir = Vec2(1, 0);
            break;
        default:
            return from;
    }
    // Up and down go to the nearest row of controls that way, and in it to the one most in
    // line (Down from a slider reaches the box just below it, not a button further down under
    // the slider's middle). Left and right stay in the row when a control there overlaps this
    // one's height, the nearest of them; else the nearest that way, straight lines favoured.
    const bool vertical = dir.y != 0;
    const Vec2& from2 = targets[from].centre;
    int best = from;
    bool bestInRow = false;
    float bestKey = std::numeric_limits<float>::max();
    float bestAcross = std::numeric_limits<float>::max();
    for (int i = 0; i < n; ++i) {
        if (i == from) continue;
        const Vec2 d = targets[i].centre - from2;
        const float along = d.x * dir.x + d.y * dir.y;
        if (along <= 1.0f) continue;
        const float across = std::fabs(d.x * dir.y - d.y * dir.x);
        float key = 0;
        bool inRow = false;
        if (vertical) {
            key = std::floor(along / kRowHeight);
        } else {
            inRow = std::fabs(d.y) < targets[i].half.y + targets[from].half.y;
            key = inRow ? along : along + 2.0f * across;
        }
        const bool better =
            inRow != bestInRow ? inRow : (key < bestKey || (key == bestKey && across < bestAcross));
        if (better) {
            best = i;
            bestInRow = inRow;
            bestKey = key;
            bestAcross = across;
        }
    }
    return best;
}

UiFocus::Move UiFocus::readMove(World& world) {
    const Input& in = Input::of(world);
    if (in.getKeyDown(Key::Tab))
        return in.getKey(Key::LeftShift) || in.getKey(Key::RightShift) ? Move::Previous
                                                                       : Move::Next;
    if (in.getKeyDown(Key::Up) || anyPad(in, GamepadButton::DpadUp)) return Move::Up;
    if (in.getKeyDown(Key::Down) || anyPad(in, GamepadButton::DpadDown)) return Move::Down;
    if (in.getKeyDown(Key::Left) || anyPad(in, GamepadButton::DpadLeft)) return Move::Left;
    if (in.getKeyDown(Key::Right) || anyPad(in, GamepadButton::DpadRight)) return Move::Right;

    // The stick moves once when pushed past the threshold, then repeats while it is held.
    Move stick = Move::None;
    for (int i = 0; i < in.gamepadCount() && stick == Move::None; ++i) {
        const Gamepad* g = in.gamepad(i);
        const float x = g->axis(GamepadAxis::LeftX), y = g->axis(GamepadAxis::LeftY);
        if (std::max(std::fabs(x), std::fabs(y)) < kStickThreshold) continue;
        if (std::fabs(x) > std::fabs(y))
            stick = x > 0 ? Move::Right : Move::Left;
        else
            stick = y > 0 ? Move::Up : Move::Down;  // +y is pushed away
    }
    const double now = world.time().realTime;
    if (stick == Move::None) {
        held_ = Move::None;
        return Move::None;
    }
    if (stick != held_) {
        held_ = stick;
        nextRepeat_ = now + kRepeatDelay;
        return stick;
    }
    if (now >= nextRepeat_) {
        nextRepeat_ = now + kRepeatPeriod;
        return stick;
    }
    return Move::None;
}

void UiFocus::onFrameBegin(World& world) {
    groups_.erase(
        std::remove_if(groups_.begin(), groups_.end(), [](const Ref<FocusGroup>& g) { return !g; }),
        groups_.end());
    const Input& in = Input::of(world);
    const Move move = readMove(world);
    if (groups_.empty()) {
        focused_.reset();
        group_.reset();
        visible_ = false;
        return;
    }
    // A finger or the mouse takes over: the frame goes, and the focus starts afresh.
    const bool touched = in.getPointerButtonDown(0) ||
                         std::any_of(in.touches().begin(), in.touches().end(),
                                     [](const Touch& t) { return t.phase == TouchPhase::Began; });
    if (touched) {
        visible_ = false;
        moved_ = false;
        focused_.reset();
    }

    UiSystem& ui = UiSystem::of(world);
    const UiLayout& layout = ui.layout(world);
    // The group drawn on top (its top-most control is the latest drawn) has the focus.
    FocusGroup* top = nullptr;
    std::vector<Target> targets;
    int topOrder = -1;
    for (const Ref<FocusGroup>& g : groups_) {
        std::vector<Target> t = targetsOf(*g.get(), layout);
        int order = -1;
        for (const Target& x : t)
            order = std::max(order, x.order);
        if (order > topOrder) {
            topOrder = order;
            top = g.get();
            targets = std::move(t);
        }
    }
    if (group_.get() != top) {
        if (FocusGroup* old = group_.get()) {
            old->focused.reset();
            old->highlighted = false;
        }
        group_.reset(top);
        focused_.reset();
        moved_ = false;
    }
    if (!top) {
        focused_.reset();
        return;
    }

    auto indexOf = [&](const Component* c) {
        for (size_t i = 0; i < targets.size(); ++i) {
            if (targets[i].control == c) return static_cast<int>(i);
        }
        return -1;
    };
    int first = -1;
    for (const Ref<Button>& b : top->first) {
        if (first < 0 && b) first = indexOf(b.get());
    }
    int at = indexOf(focused_.get());
    // Until the player moves it, the focus waits on the first button, also one that a screen
    // makes pressable only after it shows (a world it opens on its first frame).
    if (at < 0 || (!moved_ && first >= 0)) {
        at = first >= 0 ? first : (at >= 0 ? at : 0);
        focused_.reset(targets[static_cast<size_t>(at)].control);
    }

    if (move != Move::None) {
        Slider* slider = targets[static_cast<size_t>(at)].slider;
        if (!visible_) {
            visible_ = true;  // the first key only shows where the focus is
        } else if (slider && (move == Move::Left || move == Move::Right)) {
            slider->setValue(slider->value() + (move == Move::Right ? kSliderStep : -kSliderStep));
        } else {
            at = step(targets, at, move);
            focused_.reset(targets[static_cast<size_t>(at)].control);
            moved_ = true;
        }
    }
    const bool press = in.getKeyDown(Key::Return) || anyPad(in, GamepadButton::A);
    if (press) {
        visible_ = true;
        if (Button* b = targets[static_cast<size_t>(at)].button) ui.click(*b);
    }
    if (anyPad(in, GamepadButton::B)) {
        Button* back = top->back.get();
        if (back && indexOf(back) >= 0) ui.click(*back);
    }
    publish();
}

void UiFocus::publish() {
    FocusGroup* g = group_.get();
    if (!g) return;
    Component* c = focused_.get();
    g->focused.reset(c ? &c->object() : nullptr);
    g->highlighted = visible();
}

void UiFocus::paint(const UiLayout& layout, UiPainter& painter) const {
    const Component* c = focused_.get();
    if (!visible_ || !c) return;
    const UiNode* n = layout.find(c->object());
    if (!n) return;
    painter.setClip(nullptr);
    painter.frame(*n, kFrameWidth * n->pxPerUnit, kFrameColor);
}

}  // namespace sb
