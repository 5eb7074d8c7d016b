/*
 * Checks where UI rectangles land in the window, how canvases scale, and in what order pictures
 * are drawn. Tests build a small object tree under a canvas, set a window size and run a frame,
 * then ask UiSystem for screen corners or build a draw list. Layout is stated in reference pixels
 * with y up from the bottom-left, while results are window pixels with y down from the top, hence
 * the many "480 - y" terms. The closing test compares UiLayout::locate, which places one object,
 * with a full UiLayout::build over the same canvases.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace sb {
namespace {

// The scale is a blend of window width over 800 and window height over 480. At 1600 x 480 the
// ratios are 2 and 1: match 0 takes the width's 2, match 1 the height's 1, and 0.5 gives their
// geometric mean, the square root of 2.
TEST(CanvasScale, BlendsWidthAndHeightRatios) {
    test::TestWorld tw;
    Canvas& c = tw.add<Canvas>("Canvas");
    struct Case {
        Vec2 window;
        float match, scale;
    };
    // The last row shows that match is clamped to 1: unclamped, 7 would give 2 to the power -6
    // instead of 1. A window side of zero or less gives scale 1, so a degenerate window yields no
    // zero or undefined scale.
    const Case cases[] = {
        {{800, 480}, 0.5f, 1.0f},  {{1600, 960}, 0.5f, 2.0f}, {{1600, 480}, 0.5f, 1.41421f},
        {{1600, 480}, 0.0f, 2.0f}, {{1600, 480}, 1.0f, 1.0f}, {{400, 240}, 0.5f, 0.5f},
        {{0, 480}, 0.5f, 1.0f},    {{800, -5}, 0.5f, 1.0f},   {{1600, 480}, 7.0f, 1.0f},
    };
    for (const Case& k : cases) {
        c.matchWidthOrHeight = k.match;
        EXPECT_NEAR(c.scaleFor(k.window), k.scale, 1e-4) << k.window.x << "x" << k.window.y;
    }
}

// gtest constructs this fixture anew for each test, so objects, window size and canvas settings do
// not carry over from one test to the next.
class UiLayoutTest : public ::testing::Test {
  protected:
    test::UiFixture ui;

    // A missing place is recorded as a failure but does not stop the test; the zero corners
    // returned then keep callers such as box() from reading an empty optional.
    std::array<Vec2, 4> corners(SceneObject& o) {
        auto c = UiSystem::of(ui.tw.world()).screenCorners(ui.tw.world(), o);
        EXPECT_TRUE(c.has_value()) << o.name();
        return c.value_or(std::array<Vec2, 4>{});
    }
    // Screen box of an object: min and max corner in window pixels.
    std::pair<Vec2, Vec2> box(SceneObject& o) {
        // Takes the minimum and maximum over the four corners, because after a rotation corner 0
        // need not be the smallest. For a turned rectangle this is the enclosing box, not its
        // outline.
        auto c = corners(o);
        Vec2 lo = c[0], hi = c[0];
        for (Vec2 p : c) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        return {lo, hi};
    }
    void resize(int w, int h) {
        ui.input.setScreenSize(w, h);
        ui.tw.frame();
    }
};

// Compares to a thousandth of a pixel, since scales such as the square root of 2 leave rounding
// errors. The label tells which step of a test failed.
void expectBox(std::pair<Vec2, Vec2> b, Vec2 lo, Vec2 hi, const char* what) {
    EXPECT_NEAR(b.first.x, lo.x, 1e-3) << what;
    EXPECT_NEAR(b.first.y, lo.y, 1e-3) << what;
    EXPECT_NEAR(b.second.x, hi.x, 1e-3) << what;
    EXPECT_NEAR(b.second.y, hi.y, 1e-3) << what;
}

TEST_F(UiLayoutTest, AnchoredRectanglesFollowTheirCornerAsTheWindowScales) {
    SceneObject& pause = ui.tw.object("Pause", &ui.canvasObject);
    // Top-right corner, 10 px in from both edges, 100 x 50.
    pause.add<UiRect>().place(Vec2(1, 1), Vec2(-10, -10), Vec2(100, 50), Vec2(1, 1));
    SceneObject& bar = ui.tw.object("Bar", &ui.canvasObject);
    // Along the bottom edge: full width less 20 each side, 40 high.
    UiRect& barRect = bar.add<UiRect>();
    // The anchors span the parent's width, and size is added to that span: 800 - 40 = 760 wide.
    // The centred pivot splits the missing 40 evenly, so the bar runs from 20 to 780. Vertically
    // the anchors coincide, so there size is the plain height.
    barRect.anchorMin = Vec2(0, 0);
    barRect.anchorMax = Vec2(1, 0);
    barRect.size = Vec2(-40, 40);
    barRect.pivot = Vec2(0.5f, 0);

    resize(800, 480);
    expectBox(box(pause), {690, 10}, {790, 60}, "pause at 800x480");
    expectBox(box(bar), {20, 440}, {780, 480}, "bar at 800x480");

    resize(1600, 960);  // scale 2: everything doubles, still pinned
    expectBox(box(pause), {1380, 20}, {1580, 120}, "pause at 1600x960");
    expectBox(box(bar), {40, 880}, {1560, 960}, "bar at 1600x960");

    // The canvas is now 1600 / 1.414 = 1131 units wide. Offsets and sizes grow by s, but anchors
    // stay on the window edges, so the bar is 1600 - 40 * s wide rather than 760 * s.
    resize(1600, 480);  // wider: scale 1.414, the stretched bar spans the extra width
    const float s = std::sqrt(2.0f);
    expectBox(box(pause), {1600 - 110 * s, 10 * s}, {1600 - 10 * s, 60 * s}, "pause wide");
    expectBox(box(bar), {20 * s, 480 - 40 * s}, {1600 - 20 * s, 480}, "bar wide");
}

TEST_F(UiLayoutTest, ChildrenLayOutInsideTheirParentAndFollowItsScaleAndRotation) {
    SceneObject& panel = ui.rect("Panel", 200, 100, 400, 200);
    SceneObject& child = ui.tw.object("Child", &panel);
    // The panel's centre is at (200 + 200, 100 + 100) = (400, 200), and the child reaches 50 and
    // 25 to either side of it, which gives x 350 to 450 and y 175 to 225 from the bottom.
    child.add<UiRect>().place(Vec2(0.5f), Vec2(0), Vec2(100, 50));
    expectBox(box(child), {350, 480 - 225}, {450, 480 - 175}, "centred in the panel");

    // Halving about the bottom-left corner moves the child's centre from (200, 100) to (100, 50)
    // inside the panel, so to (300, 150) on the canvas, and halves its size to 50 x 25.
    panel.transform().setLocalScale(Vec3(0.5f, 0.5f, 1));  // about the panel's pivot (0, 0)
    expectBox(box(child), {275, 480 - 162.5f}, {325, 480 - 137.5f}, "panel scaled by half");

    // The panel's scale is undone first so that the child's own turn is checked alone. The child
    // turns about its central pivot: the centre stays at (400, 200) and the box becomes 50 x 100.
    panel.transform().setLocalScale(Vec3(1));
    child.transform().setLocalEulerAngles(Vec3(0, 0, 90));
    expectBox(box(child), {375, 480 - 250}, {425, 480 - 150}, "quarter turn swaps the sides");
    // A box cannot tell a turn to the left from one to the right, so a single corner is followed.
    // Corner 0 starts at (-50, -25) from the centre, and a quarter turn anticlockwise takes it to
    // (25, -50), which is (425, 150) from the bottom.
    const auto c = corners(child);
    // Anticlockwise on screen: the rectangle's bottom-left corner ends up at the bottom-right.
    EXPECT_NEAR(c[0].x, 425, 1e-3);
    EXPECT_NEAR(c[0].y, 480 - 150, 1e-3);
}

TEST_F(UiLayoutTest, ObjectWithoutRectFillsItsParent) {
    SceneObject& panel = ui.rect("Panel", 10, 20, 300, 100);
    SceneObject& group = ui.tw.object("Group", &panel);
    SceneObject& inner = ui.tw.object("Inner", &group);
    // The margins are taken from the group, which has no UiRect and so passes on the panel's whole
    // area: x 10 to 310 becomes 20 to 300, and y 20 to 120 becomes 30 to 110.
    inner.add<UiRect>().stretch(10, 10, 10, 10);
    expectBox(box(group), {10, 480 - 120}, {310, 480 - 20}, "group");
    expectBox(box(inner), {20, 480 - 110}, {300, 480 - 30}, "inner");
}

TEST_F(UiLayoutTest, NegativeSizesCollapseToNothingRatherThanTurnInsideOut) {
    SceneObject& o = ui.tw.object("Squashed", &ui.canvasObject);
    o.add<UiRect>().stretch(500, 0, 500, 0);  // margins wider than the screen
    // The margins add up to 1000 on a canvas 800 wide, which would make the width -200. It is held
    // at zero, so the left and right edges coincide.
    auto b = box(o);
    EXPECT_FLOAT_EQ(b.first.x, b.second.x);
}

TEST_F(UiLayoutTest, HiddenObjectsAndObjectsOffCanvasAreNotLaidOut) {
    SceneObject& shown = ui.rect("Shown", 0, 0, 10, 10);
    SceneObject& hidden = ui.rect("Hidden", 0, 0, 10, 10);
    // This object stays active itself; it loses its place only because its parent is switched off.
    SceneObject& below = ui.rect("Below", 0, 0, 10, 10, &hidden);
    // It has a UiRect but no canvas above it, so there is nothing to lay it out in.
    SceneObject& loose = ui.tw.object("Loose");
    loose.add<UiRect>();
    hidden.setActive(false);
    auto& sys = UiSystem::of(ui.tw.world());
    EXPECT_TRUE(sys.screenCorners(ui.tw.world(), shown));
    EXPECT_FALSE(sys.screenCorners(ui.tw.world(), hidden));
    EXPECT_FALSE(sys.screenCorners(ui.tw.world(), below));
    EXPECT_FALSE(sys.screenCorners(ui.tw.world(), loose));
    EXPECT_FALSE(sys.screenToLocal(ui.tw.world(), loose, Vec2(0)));
}

TEST_F(UiLayoutTest, LaterSiblingsDrawOverEarlierOnesAndCanvasesBySortingOrder) {
    Image& back = ui.picture("Back", 0, 0, 100, 100);
    back.color = Vec4(1, 0, 0, 1);
    Image& front = ui.picture("Front", 0, 0, 100, 100);
    front.color = Vec4(0, 1, 0, 1);
    SceneObject& overlayObject = ui.tw.object("Overlay");
    Canvas& overlay = overlayObject.add<Canvas>();
    Image& top = ui.tw.object("Top", &overlayObject).add<Image>();
    top.color = Vec4(0, 0, 1, 1);

    UiDrawList list;
    // Each plain picture adds six vertices, two triangles of one colour, so every sixth vertex
    // gives one colour per picture in drawing order. The same list goes into each call, so the
    // exact comparisons also require buildUiDrawList to drop the previous contents.
    auto colours = [&] {
        buildUiDrawList(ui.tw.world(), 800, 480, list);
        std::vector<Vec4> seen;
        for (size_t i = 0; i < list.vertices.size(); i += 6)
            seen.push_back(list.vertices[i].color);
        return seen;
    };
    EXPECT_EQ(colours(), (std::vector<Vec4>{back.color, front.color, top.color}));
    // A negative order moves the whole overlay canvas beneath the first one; the pictures inside
    // the first canvas keep their sibling order.
    overlay.sortingOrder = -1;
    EXPECT_EQ(colours(), (std::vector<Vec4>{top.color, back.color, front.color}));
    overlayObject.setActive(false);
    EXPECT_EQ(colours(), (std::vector<Vec4>{back.color, front.color}));
}

// Treating the inner canvas as a root too would draw its picture twice and give 12 vertices. The x
// of 100 shows that the object keeps its own rectangle instead of filling the window as a root
// canvas does.
TEST_F(UiLayoutTest, CanvasInsideACanvasIsPartOfIt) {
    SceneObject& inner = ui.rect("Inner", 100, 100, 200, 100);
    inner.add<Canvas>();
    inner.add<Image>();
    UiDrawList list;
    buildUiDrawList(ui.tw.world(), 800, 480, list);
    ASSERT_EQ(list.vertices.size(), 6u) << "drawn once, inside the outer canvas";
    EXPECT_FLOAT_EQ(list.vertices[0].position.x, 100);
}

TEST_F(UiLayoutTest, ScreenToLocalGivesReferencePixelsFromThePivot) {
    SceneObject& knob = ui.tw.object("Knob", &ui.canvasObject);
    knob.add<UiRect>().place(Vec2(0), Vec2(100, 100), Vec2(50, 50));
    ui.input.setScreenSize(1600, 960);
    ui.tw.frame();
    // At 1600 x 960 the scale is 2, so the window point is (110, 90) in reference pixels from the
    // bottom-left. The knob's pivot, its centre, sits at (100, 100), which leaves (10, -10).
    auto local =
        UiSystem::of(ui.tw.world()).screenToLocal(ui.tw.world(), knob, Vec2(220, 960 - 180));
    ASSERT_TRUE(local);
    EXPECT_NEAR(local->x, 10, 1e-4);
    EXPECT_NEAR(local->y, -10, 1e-4);
}

// One object's place, worked out along its parents alone, is the place the whole layout gives
// it: anchors, pivots, a turned and scaled parent, a bar's fill, a canvas inside a canvas, a
// second canvas; and no place where the whole layout has none.
TEST_F(UiLayoutTest, OneObjectsPlaceIsTheOneTheWholeLayoutGivesIt) {
    SceneObject& panel = ui.rect("Panel", 200, 100, 400, 200);
    panel.transform().setLocalScale(Vec3(0.75f, 1.25f, 1));
    panel.transform().setLocalEulerAngles(Vec3(0, 0, 30));
    SceneObject& child = ui.tw.object("Child", &panel);
    child.add<UiRect>().place(Vec2(0.25f, 1), Vec2(5, -7), Vec2(60, 30), Vec2(1, 0));
    child.transform().setLocalPosition(Vec3(3, 4, 0));
    SceneObject& filler = ui.tw.object("Filler", &child);  // no rect: fills its parent
    SceneObject& bar = ui.rect("Bar", 10, 10, 200, 20);
    Slider& slider = bar.add<Slider>();
    SceneObject& fill = ui.tw.object("Fill", &bar);
    UiRect& fillRect = fill.add<UiRect>();
    fillRect.stretch();
    slider.fillRect.reset(&fillRect);
    slider.setValue(0.3f);
    slider.fillRect->anchorMax = Vec2(0.9f, 1);  // put back in place when laid out
    SceneObject& inner = ui.rect("Inner", 300, 50, 100, 80);
    inner.add<Canvas>();
    SceneObject& innerChild = ui.rect("InnerChild", 10, 10, 20, 20, &inner);
    SceneObject& hidden = ui.rect("Hidden", 0, 0, 10, 10);
    SceneObject& belowHidden = ui.rect("BelowHidden", 0, 0, 5, 5, &hidden);
    hidden.setActive(false);
    SceneObject& loose = ui.tw.object("Loose");
    loose.add<UiRect>();
    SceneObject& overlayObject = ui.tw.object("Overlay");
    // Matching height alone gives this canvas a scale of 600 / 480 = 1.25, while the fixture's
    // canvas blends 1.28 and 1.25. An object placed with the wrong canvas's scale would therefore
    // show up.
    overlayObject.add<Canvas>().matchWidthOrHeight = 1;
    SceneObject& onOverlay = ui.rect("OnOverlay", 40, 40, 50, 50, &overlayObject);
    ui.input.setScreenSize(1024, 600);
    ui.tw.frame();

    UiSystem& sys = UiSystem::of(ui.tw.world());
    const std::vector<Canvas*> canvases = sys.rootCanvases();
    const Vec2 size = sys.layoutSize(ui.tw.world());
    SceneObject* objects[] = {
        &ui.canvasObject, &panel,  &child,       &filler, &bar,           &fill,     &inner,
        &innerChild,      &hidden, &belowHidden, &loose,  &overlayObject, &onOverlay};
    for (SceneObject* o : objects) {
        // The fill's anchor is spoiled before each of the two computations. Otherwise the second
        // would find the anchor already corrected by the first, and a missing correction in it
        // would go unnoticed.
        slider.fillRect->anchorMax = Vec2(0.9f, 1);
        const std::optional<UiNode> one = UiLayout::locate(canvases, size, *o);
        slider.fillRect->anchorMax = Vec2(0.9f, 1);
        UiLayout whole;
        whole.build(canvases, size);
        const UiNode* n = whole.find(*o);
        // Both ways must agree on whether there is a place at all. The assertion also guards the
        // reads of "one" below, which are reached only when the full layout found a node.
        ASSERT_EQ(one.has_value(), n != nullptr) << o->name();
        if (!n) continue;
        EXPECT_EQ(one->object, o);
        // Corners are compared after each node's own toScreen, so this covers the accumulated
        // parent transforms, while the rectangles below are compared in the object's own units.
        for (Vec2 corner : {n->rectMin, n->rectMax}) {
            const Vec2 a = n->toScreen.apply(corner), b = one->toScreen.apply(corner);
            EXPECT_NEAR(a.x, b.x, 1e-4) << o->name();
            EXPECT_NEAR(a.y, b.y, 1e-4) << o->name();
        }
        EXPECT_EQ(one->rectMin, n->rectMin) << o->name();
        EXPECT_EQ(one->rectMax, n->rectMax) << o->name();
        EXPECT_FLOAT_EQ(one->pxPerUnit, n->pxPerUnit) << o->name();
    }
    // The loop only proves that the two ways agree; these lines pin down that the answer for these
    // objects is no place.
    EXPECT_FALSE(UiLayout::locate(canvases, size, hidden));
    EXPECT_FALSE(UiLayout::locate(canvases, size, belowHidden));
    EXPECT_FALSE(UiLayout::locate(canvases, size, loose));
    // The bar's fill was put back to its value on the way, as the whole layout does.
    EXPECT_FLOAT_EQ(UiLayout::locate(canvases, size, fill)->rectMax.x -
                        UiLayout::locate(canvases, size, fill)->rectMin.x,
                    200 * 0.3f);
}

}  // namespace
}  // namespace sb
