/*
 * Turns touches and queued code presses into button and slider callbacks at the start of a frame,
 * and fills a draw list with triangles on request. Both paths start from the root canvases, cached
 * against the world's activation stamp, and share one kept layout, sized by the last draw list
 * once there is one. A press stays in one list from going down until its release, whether it came
 * from a finger or from code. Drawing keeps each node's triangles beside the inputs they were made
 * from and repaints a node only when one of these differs.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/ComponentCast.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFocus.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiRect.h"

namespace sb {

UiSystem& UiSystem::of(World& world) {
    if (UiSystem* ui = world.system<UiSystem>()) return *ui;
    Input::of(world);  // first, so that its snapshot comes before the UI's events
    return world.addSystem<UiSystem>();
}

// --- Canvases -------------------------------------------------------------------------------

void UiSystem::addCanvas(Canvas& canvas) {
    // Adding a canvas again keeps its first entry, and with it its place among canvases of equal
    // sortingOrder.
    for (const CanvasEntry& e : canvases_) {
        if (e.canvas.get() == &canvas) return;
    }
    canvases_.push_back({Ref<Canvas>(&canvas), nextOrder_++});
    world_ = &canvas.world();
    rootsStale_ = true;
}

void UiSystem::removeCanvas(Canvas& canvas) {
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [&](const CanvasEntry& e) {
                                       return !e.canvas || e.canvas.get() == &canvas;
                                   }),
                    canvases_.end());
    rootsStale_ = true;
}

// Whether the kept roots still stand. The world's activation stamp moves with every object
// shown, hidden, made, freed or moved to another parent, and with every component freed, so
// that the pointers below are read only while it holds. A canvas destroyed during the frame is
// freed only at its end, so destroyed roots are looked for here (a canvas that sat in one is a
// root from then on; one that sits in a nested canvas still sits in the canvas above that).
bool UiSystem::rootsCurrent() const {
    if (rootsStale_ || !world_ || world_->activationStamp() != rootsStamp_) return false;
    // sortingOrder is a plain field that can change without a call to this class, so it is
    // compared with the copy taken at the last sort.
    for (size_t i = 0; i < roots_.size(); ++i) {
        if (roots_[i]->isDestroyed() || roots_[i]->sortingOrder != rootOrders_[i]) return false;
    }
    return true;
}

const std::vector<Canvas*>& UiSystem::rootCanvases() const {
    if (rootsCurrent()) return roots_;
    live_.clear();
    for (const CanvasEntry& e : canvases_) {
        Canvas* c = e.canvas.get();
        if (!c || c->isDestroyed() || !c->object().activeInTree()) continue;
        // A canvas inside another one is laid out as part of it.
        const Transform* parent = c->object().transform().parent();
        if (parent && parent->object().componentAbove<Canvas>()) continue;
        live_.push_back(&e);
    }
    // The sort is stable, so equal orders stay in the order of adding: A with 5, B with 0 and C
    // with 5 come out as B, A, C.
    std::stable_sort(live_.begin(), live_.end(), [](const CanvasEntry* a, const CanvasEntry* b) {
        return a->canvas->sortingOrder < b->canvas->sortingOrder;
    });
    roots_.clear();
    rootOrders_.clear();
    for (const CanvasEntry* e : live_) {
        roots_.push_back(e->canvas.get());
        rootOrders_.push_back(e->canvas->sortingOrder);
    }
    // These pointers lead into canvases_, whose entries move when canvases come and go, so none is
    // kept past this call.
    live_.clear();
    rootsStamp_ = world_ ? world_->activationStamp() : 0;
    rootsStale_ = false;
    return roots_;
}

// --- Layout ---------------------------------------------------------------------------------

Vec2 UiSystem::layoutSize(World& world) const {
    if (drawSize_.x > 0 && drawSize_.y > 0) return drawSize_;
    return Input::of(world).screenSize();
}

Vec2 UiSystem::toLayout(World& world, Vec2 inputPos) const {
    const Vec2 screen = Input::of(world).screenSize();
    const Vec2 size = layoutSize(world);
    // Scales each axis by itself: with an 800 x 480 screen and a draw list of 1600 x 960, (100,
    // 50) becomes (200, 100).
    return inputPos * (size / screen);
}

const UiLayout& UiSystem::layout(World& world) {
    layout_.build(rootCanvases(), layoutSize(world));
    return layout_;
}

UiHit UiSystem::hitTest(World& world, Vec2 windowPos) {
    return layout(world).hitTest(toLayout(world, windowPos));
}

std::optional<UiNode> UiSystem::locate(World& world, const SceneObject& object) const {
    // Leaves layout_ as it is, so references into the kept layout stay good across this lookup.
    return UiLayout::locate(rootCanvases(), layoutSize(world), object);
}

std::optional<std::array<Vec2, 4>> UiSystem::screenCorners(World& world,
                                                           const SceneObject& object) {
    const std::optional<UiNode> n = locate(world, object);
    if (!n) return std::nullopt;
    // The inverse of toLayout()'s scale: a layout 1600 wide on a screen 800 wide halves x.
    const Vec2 back = Input::of(world).screenSize() / layoutSize(world);
    return std::array<Vec2, 4>{n->toScreen.apply(n->rectMin) * back,
                               n->toScreen.apply(Vec2(n->rectMax.x, n->rectMin.y)) * back,
                               n->toScreen.apply(n->rectMax) * back,
                               n->toScreen.apply(Vec2(n->rectMin.x, n->rectMax.y)) * back};
}

std::optional<Vec2> UiSystem::screenToLocal(World& world, const SceneObject& object,
                                            Vec2 windowPos) {
    const std::optional<UiNode> n = locate(world, object);
    Vec2 local;
    if (!n || !UiLayout::toLocal(*n, toLayout(world, windowPos), local)) return std::nullopt;
    return local;
}

// --- Presses --------------------------------------------------------------------------------

bool UiSystem::click(Button& button) {
    if (!button.isClickable()) return false;
    queued_.push_back({CodeAction::Click, Ref<Button>(&button)});
    return true;
}

namespace {

// The centre of a node's rectangle, in the layout's pixels.
Vec2 centreOf(const UiNode& n) {
    // The midpoint is taken in the node's own frame and transformed afterwards, so that the node's
    // scale and rotation count.
    return n.toScreen.apply((n.rectMin + n.rectMax) * 0.5f);
}

// Whether a press at `at` (layout pixels) lands on the object, a child of it, or on nothing.
bool landsOn(const UiLayout& l, const SceneObject& object, Vec2 at) {
    const UiHit hit = l.hitTest(at);
    // With no node under the point nothing covers the object, which counts as landing on it.
    if (hit.node < 0) return true;
    // Climbs from the hit object through its parents, so a hit on a label deep inside the asked
    // object still finds it.
    for (const Transform* t = &l.nodes()[hit.node].object->transform(); t; t = t->parent()) {
        if (&t->object() == &object) return true;
    }
    return false;
}

}  // namespace

bool UiSystem::reachable(World& world, const Button& button) {
    if (!button.isClickable()) return false;
    const UiLayout& l = layout(world);
    const UiNode* n = l.find(button.object());
    return n && l.hitTest(centreOf(*n)).button == &button;
}

bool UiSystem::reaches(World& world, const SceneObject& object, Vec2 windowPos) {
    const UiLayout& l = layout(world);
    // The object needs a node of its own first: landsOn() alone would also say yes for a hidden
    // object when nothing lies under the point.
    return l.find(object) && landsOn(l, object, toLayout(world, windowPos));
}

bool UiSystem::uncovered(World& world, const SceneObject& object) {
    const UiLayout& l = layout(world);
    const UiNode* n = l.find(object);
    return n && landsOn(l, object, centreOf(*n));
}

bool UiSystem::press(Button& button) {
    if (!button.isClickable()) return false;
    queued_.push_back({CodeAction::Press, Ref<Button>(&button)});
    return true;
}

bool UiSystem::release(Button& button) {
    // The button's state is not asked here, because one that stopped being interactable while held
    // must still be let go. A release that finds no press from code does nothing when it runs.
    queued_.push_back({CodeAction::Release, Ref<Button>(&button)});
    return true;
}

void UiSystem::pressButton(int finger, Button& button) {
    // A count rather than a flag: two fingers on one button make 2, and lifting one leaves it held
    // at 1. The press is recorded before onDown runs, and runQueued() relies on it being the last
    // in presses_.
    ++button.pressed_;
    presses_.push_back({finger, Ref<Button>(&button), {}});
    if (!button.onDown.empty()) button.onDown.invoke();
}

void UiSystem::releaseButton(Press& p, bool over) {
    Button* b = p.button.get();
    // Emptying the reference marks the press as spent before any callback runs. The entry itself
    // stays until the caller's sweep, since callers are looping over presses_ or holding a
    // reference into it.
    p.button.reset();
    if (!b) return;
    b->pressed_ = std::max(0, b->pressed_ - 1);
    if (!b->onUp.empty()) b->onUp.invoke();
    // Asked after onUp, whose handler may have hidden the button or switched it off; onClick is
    // then left out.
    if (over && b->isClickable() && !b->onClick.empty()) b->onClick.invoke();
}

void UiSystem::dropLostPresses() {
    for (Press& p : presses_) {
        // Only hiding or switching off ends a press here. A button that merely stopped being
        // interactable keeps it until the finger lifts, and then gets onUp without onClick.
        if (Button* b = p.button.get(); b && !b->isActiveAndEnabled()) releaseButton(p, false);
        if (Slider* s = p.slider.get(); s && !s->isActiveAndEnabled()) {
            s->dragged_ = false;
            p.slider.reset();
        }
    }
    presses_.erase(std::remove_if(presses_.begin(), presses_.end(),
                                  [](const Press& p) { return !p.button && !p.slider; }),
                   presses_.end());
}

void UiSystem::runQueued() {
    // The queue is moved out first, so a callback that calls click(), press() or release() adds to
    // the next frame's work and not to the list being walked.
    std::vector<Queued> todo = std::move(queued_);
    queued_.clear();
    for (Queued& q : todo) {
        Button* b = q.button.get();
        if (!b) continue;
        if (q.action == CodeAction::Release) {
            // One release ends one press from code: after two press() calls the first release()
            // leaves the button held. A real finger on the same button is not affected, as its id
            // differs.
            for (Press& p : presses_) {
                if (p.finger == kCodeFinger && p.button.get() == b) {
                    releaseButton(p, true);
                    break;
                }
            }
            continue;
        }
        if (!b->isClickable()) {
            logf("ui: press on {} ignored: hidden or not interactable", b->object().path());
            continue;
        }
        pressButton(kCodeFinger, *b);
        // Down and up happen within the same frame, so the callbacks run in the order onDown,
        // onUp, onClick.
        if (q.action == CodeAction::Click) releaseButton(presses_.back(), true);
    }
    presses_.erase(std::remove_if(presses_.begin(), presses_.end(),
                                  [](const Press& p) { return !p.button && !p.slider; }),
                   presses_.end());
}

// The position is expected in layout pixels, as both calls pass it through toLayout() first. It is
// measured against layout_ as it stands, so the layout must have been built for this frame.
void UiSystem::dragSlider(Slider& slider, Vec2 windowPos) {
    const UiNode* n = layout_.find(slider.object());
    Vec2 local;
    if (!n || !layout_.toLocal(*n, windowPos, local)) return;
    const Vec2 size = n->rectMax - n->rectMin;
    using D = Slider::Direction;
    const bool horizontal =
        slider.direction == D::LeftToRight || slider.direction == D::RightToLeft;
    const int axis = horizontal ? 0 : 1;
    // Written as a negation so that a NaN size is turned away along with zero and negative ones
    // before the division.
    if (!(size[axis] > 0)) return;
    // With the rectangle from -100 to 100 and the finger at 50, this gives 150 / 200 = 0.75, or
    // 0.25 for the reversed directions. A finger past an end gives a value outside 0..1, which
    // goes to setValue() unchanged.
    float v = (local[axis] - n->rectMin[axis]) / size[axis];
    if (slider.direction == D::RightToLeft || slider.direction == D::TopToBottom) v = 1 - v;
    slider.setValue(v);
}

void UiSystem::onFrameBegin(World& world) {
    Input& input = Input::of(world);
    input.update(world);
    // Needs the fresh input snapshot above and comes before new presses, so a button hidden since
    // the last frame gets its onUp before anything else is pressed.
    dropLostPresses();
    runQueued();

    const auto& touches = input.touches();
    if (touches.empty()) return;
    // Worked out after the queued callbacks, so that what they showed, hid or moved counts for the
    // touches.
    const UiLayout& l = layout(world);
    for (const Touch& t : touches) {
        const Vec2 at = toLayout(world, t.position);
        if (t.phase == TouchPhase::Began) {
            const UiHit hit = l.hitTest(at);
            if (hit.button && hit.button->isClickable()) {
                pressButton(t.fingerId, *hit.button);
            } else if (hit.slider) {
                hit.slider->dragged_ = true;
                presses_.push_back({t.fingerId, {}, Ref<Slider>(hit.slider)});
                dragSlider(*hit.slider, at);
            }
            // A finger that goes down on neither a clickable button nor a slider leaves no entry,
            // so sliding onto a control later does not press it.
            continue;
        }
        for (Press& p : presses_) {
            if (p.finger != t.fingerId) continue;
            const bool lifted = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            if (p.button && lifted) {
                // Only the place of lifting matters, so sliding off the button and back still
                // clicks. A cancelled touch never counts as over and gives onUp alone.
                const bool over =
                    t.phase == TouchPhase::Ended && l.hitTest(at).button == p.button.get();
                releaseButton(p, over);
            } else if (Slider* s = p.slider.get()) {
                if (t.phase == TouchPhase::Moved) dragSlider(*s, at);
                if (lifted) {
                    s->dragged_ = false;
                    // Without resetOnRelease the slider keeps the value of its last drag.
                    if (s->resetOnRelease) s->setValue(0);
                    p.slider.reset();
                }
            }
        }
    }
    presses_.erase(std::remove_if(presses_.begin(), presses_.end(),
                                  [](const Press& p) { return !p.button && !p.slider; }),
                   presses_.end());
}

// --- Drawing --------------------------------------------------------------------------------

namespace {

// Appends what a node drew, joining runs of the same picture as drawing it there would.
void append(const UiDrawList& drawn, UiDrawList& out) {
    for (const UiDrawCommand& c : drawn.commands) {
        // New vertices go straight behind those of the last command, so a run of the same picture
        // only needs a larger count. If the list ends with 6 vertices of A and the node drew 3 of
        // A and 6 of B, A grows to 9 and B starts at 9.
        if (out.commands.empty() || out.commands.back().image != c.image) {
            out.commands.push_back(
                UiDrawCommand{c.image, static_cast<uint32_t>(out.vertices.size()), 0});
        }
        out.vertices.insert(out.vertices.end(), drawn.vertices.begin() + c.firstVertex,
                            drawn.vertices.begin() + c.firstVertex + c.vertexCount);
        out.commands.back().vertexCount += c.vertexCount;
    }
}

}  // namespace

// Brings the node's kept triangles up to date and then copies them to the end of `out`. Nodes must
// come in index order, since that order decides what is drawn on top.
void UiSystem::paintNode(const UiLayout& layout, int index, const std::vector<Look>& looks,
                         Font* font, UiDrawList& out) {
    const UiNode& n = layout.nodes()[static_cast<size_t>(index)];
    const UiParts& parts = layout.parts(index);
    const UiParts::Picture* pictures = parts.pictures.data();
    size_t count = static_cast<size_t>(parts.pictureCount);
    // The layout sets this when its parts do not hold all of the node's pictures; they are then
    // gathered from the object's components, in component order.
    if (parts.morePictures) {
        pictures_.clear();
        for (const auto& c : n.object->allComponents()) {
            if (c->isDestroyed()) continue;
            if (const Image* img = componentAs<Image>(*c))
                pictures_.push_back({img, nullptr});
            else if (const Text* txt = componentAs<Text>(*c))
                pictures_.push_back({nullptr, txt});
        }
        pictures = pictures_.data();
        count = pictures_.size();
    }
    if (paint_.size() <= static_cast<size_t>(index)) paint_.resize(static_cast<size_t>(index) + 1);
    NodePaint& p = paint_[static_cast<size_t>(index)];

    // What each picture would be drawn from now, against what it was drawn from.
    bool same = p.stamp == n.stamp && p.inputs.size() == count;
    bool usesFont = false;
    if (!same) p.inputs.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const UiParts::Picture& pic = pictures[i];
        PictureInputs& in = p.inputs[i];
        const Component* c = pic.image ? static_cast<const Component*>(pic.image) : pic.text;
        // A hidden picture keeps its place in the inputs, so that showing it again is noticed as a
        // change.
        const bool shown = !c->isDestroyed() && c->isEnabled();
        // Compares and records in one step. Copying goes on after the first difference, so the
        // record is complete for the next draw list.
        auto take = [&](auto& field, const auto& value) {
            if (!(field == value)) {
                field = value;
                same = false;
            }
        };
        take(in.picture.image, pic.image);
        take(in.picture.text, pic.text);
        take(in.shown, shown);
        if (const Image* img = pic.image) {
            const Button* b = nullptr;
            // Searched from the back: if several buttons show their state on one image, the last
            // in node order decides.
            for (auto l = looks.rbegin(); l != looks.rend() && !b; ++l) {
                if (l->image == img) b = l->button;
            }
            take(in.sprite, b && b->currentSprite() ? b->currentSprite() : img->sprite.get());
            take(in.color, img->color);
            take(in.tint, b ? b->currentTint() : Vec4(1));
            take(in.fillMethod, static_cast<int>(img->fillMethod));
            take(in.fillOrigin, img->fillOrigin);
            take(in.fillClockwise, img->fillClockwise);
            take(in.fillAmount, img->fillAmount());
        } else if (const Text* txt = pic.text) {
            // Only shown labels tie a node to the font, so nodes with pictures alone keep their
            // triangles when the atlas changes.
            usesFont = usesFont || shown;
            take(in.text, txt->text);
            take(in.color, txt->color);
            take(in.fontSize, txt->fontSize);
            take(in.minFontSize, txt->minFontSize);
            take(in.alignment, static_cast<int>(txt->alignment));
            take(in.wrap, txt->wrap);
        }
    }
    const uint64_t generation = font ? font->generation() : 0;
    if (usesFont && (p.font != font || p.fontGeneration != generation)) same = false;

    if (!same) {
        p.drawn.clear();
        UiPainter painter(p.drawn);
        painter.setClip(layout.clipOf(n));
        for (size_t i = 0; i < count; ++i) {
            const PictureInputs& in = p.inputs[i];
            if (!in.shown) continue;
            if (const Image* img = in.picture.image) {
                painter.image(n, *img, in.tint, in.sprite);
            } else if (font) {
                painter.text(n, *in.picture.text, *font);
            }
        }
        ++work_.redrawn;
        p.font = font;
        p.fontGeneration = generation;
        // Labels that moved the atlas's glyphs while being drawn are drawn again next time.
        p.stamp = font && font->generation() != generation ? 0 : n.stamp;
    }
    // Runs for kept and repainted nodes alike, as `out` starts empty on each pass.
    append(p.drawn, out);
}

void UiSystem::forgetKept() {
    // Fresh entries have stamp 0 and no inputs. Presses, queued actions and the list of roots are
    // left alone.
    layout_ = UiLayout();
    paint_.clear();
}

void UiSystem::buildDrawList(World& world, int widthPx, int heightPx, UiDrawList& out) {
    // At least one pixel each way, because layoutSize() takes zero to mean that no draw list has
    // been built, and screenCorners() divides by this size.
    drawSize_ = Vec2(std::max(widthPx, 1), std::max(heightPx, 1));
    Font* font = Font::defaultFont();
    // Text may grow or reset the font's atlas while it is being drawn, which moves glyphs
    // drawn before; draw again then (the second pass finds every glyph baked).
    for (int attempt = 0; attempt < 3; ++attempt) {
        out.clear();
        const uint64_t generation = font ? font->generation() : 0;
        layout_.build(rootCanvases(), drawSize_);
        // Set anew on each attempt, so lastDrawWork() reports the last pass and not the sum.
        work_ = DrawWork{layout_.workedOut(), 0};
        const std::vector<UiNode>& nodes = layout_.nodes();

        // Gathered for all nodes before any is painted, since a button's target image may sit on a
        // node that comes before the button's own.
        looks_.clear();
        for (size_t i = 0; i < nodes.size(); ++i) {
            const UiParts& parts = layout_.parts(static_cast<int>(i));
            if (const Button* b = parts.button; b && b->enabled()) {
                const Image* img = b->targetImage.get();
                // A button without a target image shows its state on the image of its own node.
                if (!img) img = parts.image;
                if (img) looks_.push_back({img, b});
            }
        }
        // Drops what was kept for indexes that no longer exist; the entries that remain are
        // checked against their node's stamp.
        if (paint_.size() > nodes.size()) paint_.resize(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i)
            paintNode(layout_, static_cast<int>(i), looks_, font, out);
        // The keyboard focus's frame goes over everything else.
        if (const UiFocus* focus = world.system<UiFocus>()) {
            UiPainter painter(out);
            focus->paint(layout_, painter);
        }
        // An unchanged generation means no glyph moved during this pass, so its texture
        // coordinates hold. Without a font a single pass is enough.
        if (!font || font->generation() == generation) return;
    }
}

void buildUiDrawList(World& world, int widthPx, int heightPx, UiDrawList& out) {
    UiSystem::of(world).buildDrawList(world, widthPx, heightPx, out);
}

}  // namespace sb
