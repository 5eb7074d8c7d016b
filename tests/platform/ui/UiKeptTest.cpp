// The layout and the draw list keep what did not change from one build to the next: every
// kind of change must show in the next build exactly as a build from scratch has it, and a
// build with nothing changed must work nothing out again.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "UiTestSupport.h"
#include "platform/ui/FocusGroup.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFocus.h"

namespace sb {
namespace {

// A sprite of w by h opaque white pixels at four bytes each, so 4 by 4 takes 64 bytes of 255.
std::shared_ptr<Sprite> picture(int w, int h) {
    std::string error;
    return Sprite::fromPixels(w, h, std::vector<uint8_t>(static_cast<size_t>(w * h * 4), 255),
                              error);
}

Transform& place(Image& i) {
    return i.object().transform();
}

// Compares the floats exactly. A kept vertex must be the very one a fresh build works out, so no
// tolerance is wanted; a vertex holding NaN would differ even from itself.
bool sameVertex(const UiVertex& a, const UiVertex& b) {
    return a.position == b.position && a.uv == b.uv && a.color == b.color;
}

// Every vertex and command alike; the first difference otherwise.
::testing::AssertionResult sameList(const UiDrawList& a, const UiDrawList& b) {
    if (a.vertices.size() != b.vertices.size())
        return ::testing::AssertionFailure()
               << a.vertices.size() << " vertices against " << b.vertices.size();
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        if (!sameVertex(a.vertices[i], b.vertices[i]))
            return ::testing::AssertionFailure()
                   << "vertex " << i << " at " << a.vertices[i].position.x << ","
                   << a.vertices[i].position.y << " against " << b.vertices[i].position.x << ","
                   << b.vertices[i].position.y;
    }
    if (a.commands.size() != b.commands.size())
        return ::testing::AssertionFailure()
               << a.commands.size() << " commands against " << b.commands.size();
    for (size_t i = 0; i < a.commands.size(); ++i) {
        const UiDrawCommand &x = a.commands[i], &y = b.commands[i];
        // The image is compared by address and the range by its place in the list, so the same
        // triangles grouped into different commands count as a difference.
        if (x.image != y.image || x.firstVertex != y.firstVertex || x.vertexCount != y.vertexCount)
            return ::testing::AssertionFailure() << "command " << i << " differs";
    }
    return ::testing::AssertionSuccess();
}

// What a press reaches at each point of a grid over the window, as text.
std::string pressMap(const UiLayout& layout) {
    std::string out;
    // Steps of 10 starting at 5 give 80 points across and 48 rows, 3840 hit tests in all, each in
    // the middle of its own square.
    for (float y = 5; y < 480; y += 10) {
        for (float x = 5; x < 800; x += 10) {
            const UiHit h = layout.hitTest(Vec2(x, y));
            // A negative node means that nothing was hit. Otherwise the object's name is followed
            // by B or S when the press would reach a button or a slider, so a button that is
            // switched off changes the text even where the same picture is hit.
            out += h.node < 0 ? std::string(".") : layout.nodes()[h.node].object->name();
            out += h.button ? "B" : (h.slider ? "S" : "");
            out += ' ';
        }
        out += '\n';
    }
    return out;
}

::testing::AssertionResult sameLayout(const UiLayout& a, const UiLayout& b) {
    if (a.nodes().size() != b.nodes().size())
        return ::testing::AssertionFailure()
               << a.nodes().size() << " nodes against " << b.nodes().size();
    for (size_t i = 0; i < a.nodes().size(); ++i) {
        const UiNode &x = a.nodes()[i], &y = b.nodes()[i];
        const UiClipRegion *cx = a.clipOf(x), *cy = b.clipOf(y);
        // A node that is not cut has no region. Two of those are alike, one with and one without
        // are not, and the points are read only when both regions are there.
        const bool sameClip = (!cx && !cy) || (cx && cy && cx->points() == cy->points());
        if (x.object != y.object || x.parent != y.parent || x.rectMin != y.rectMin ||
            x.rectMax != y.rectMax || !(x.toScreen == y.toScreen) || x.pxPerUnit != y.pxPerUnit ||
            !sameClip)
            return ::testing::AssertionFailure()
                   << "node " << i << " (" << x.object->name() << ") differs";
    }
    // Comes last, since it does 3840 hit tests on each layout. It finds what the fields compared
    // above do not hold, such as a label that stops taking presses.
    if (pressMap(a) != pressMap(b)) return ::testing::AssertionFailure() << "presses differ";
    return ::testing::AssertionSuccess();
}

// A HUD with a bit of everything: a masked panel with a picture, a label, a button and a
// nested group; a bar with its fill; a hidden picture; a second canvas.
struct Hud {
    // Order matters here: members are built from those above them, the fixture first of all, and
    // the sibling order that results decides what is drawn on top.
    test::UiFixture ui;
    World& world = ui.tw.world();
    UiSystem& system = UiSystem::of(world);
    SceneObject& panel = ui.rect("panel", 100, 100, 400, 300);
    Image& backdrop = panel.add<Image>();
    RectMask& mask = panel.add<RectMask>();
    Image& pic = ui.picture("pic", 10, 10, 60, 40, &panel);
    SceneObject& labelObject = ui.rect("label", 80, 10, 200, 40, &panel);
    Text& label = labelObject.add<Text>();
    Button& button = ui.button("button", 300, 200, 80, 40, &panel);
    SceneObject& group = ui.rect("group", 10, 150, 200, 100, &panel);
    Image& inner = ui.picture("inner", 20, 20, 50, 50, &group);
    // Runs from (340, 220) to (440, 320) in a panel of 400 by 300, so the mask cuts it on two
    // sides. It also covers the button from (340, 220) to (380, 240), so sending it behind its
    // siblings changes both the picture and the presses.
    Image& edge =
        ui.picture("edge", 340, 220, 100, 100, &panel);  // over the button, cut by the mask
    SceneObject& barObject = ui.rect("bar", 550, 50, 200, 30);
    Slider& bar = barObject.add<Slider>();
    // Made with no size: the constructor stretches it, and from then on the bar's value sets how
    // far it reaches.
    Image& fill = ui.picture("fill", 0, 0, 0, 0, &barObject);
    Image& hidden = ui.picture("hidden", 600, 300, 50, 50);
    SceneObject& otherCanvasObject = ui.tw.object("Other");
    Canvas& otherCanvas = otherCanvasObject.add<Canvas>();
    Image& overlay = ui.picture("overlay", 450, 300, 120, 80, &otherCanvasObject);
    std::shared_ptr<Sprite> sprite = picture(4, 4);
    UiDrawList list;

    Hud() {
        label.text = "Hello";
        label.raycastTarget = true;
        fill.object().component<UiRect>()->stretch();
        bar.fillRect.reset(fill.object().component<UiRect>());
        bar.interactable = true;
        bar.setValue(0.5f);
        hidden.object().setActive(false);
        ui.tw.frame();
    }

    // The draw list as the renderer gets it.
    const UiDrawList& draw(int w = 800, int h = 480) {
        // Fills the shared list anew and hands back a reference to it, so a result that must
        // outlast the next draw has to be copied, as the tests do with before and after.
        buildUiDrawList(world, w, h, list);
        return list;
    }
    // The same from scratch.
    UiDrawList drawFresh(int w = 800, int h = 480) {
        // Drops what was kept, so this build has to work out all of it. The next draw then starts
        // from what this one leaves.
        system.forgetKept();
        UiDrawList fresh;
        buildUiDrawList(world, w, h, fresh);
        return fresh;
    }
    UiLayout layoutFresh() {
        // A layout of its own, built from nothing, so what the system keeps stays as it is and can
        // still be compared with it.
        UiLayout fresh;
        fresh.build(system.rootCanvases(), system.layoutSize(world));
        return fresh;
    }
};

TEST(UiKept, EveryKindOfChangeShowsInTheNextLayoutAndDrawList) {
    // Each case has a start state and one change to it. The flags say where the change has to be
    // seen. A false presses means that the press map must stay exactly the same, as with a
    // greyed-out button, which still takes the press; a false drawn just skips the check that the
    // picture differs.
    struct Case {
        const char* what;
        std::function<void(Hud&)> change;
        bool drawn = true;                               // the change shows in the picture
        bool presses = true;                             // and in what presses reach
        std::function<void(Hud&)> before = [](Hud&) {};  // the state changed from
    };
    const Case cases[] = {
        {"a picture moves", [](Hud& h) { place(h.pic).setLocalPosition(Vec3(30, 5, 0)); }},
        {"a picture turns",
         [](Hud& h) { place(h.pic).setLocalRotation(math::euler(Vec3(0, 0, 30))); }},
        {"a group is scaled, and what is in it with it",
         [](Hud& h) { h.group.transform().setLocalScale(Vec3(2, 1.5f, 1)); }},
        {"the masked panel moves: all below it, and the region it cuts to",
         [](Hud& h) { h.panel.transform().setLocalPosition(Vec3(-40, 30, 0)); }},
        {"a rectangle grows", [](Hud& h) { h.pic.object().component<UiRect>()->size.x = 90; }},
        {"a rectangle's anchors move",
         [](Hud& h) { h.group.component<UiRect>()->anchorMin = Vec2(0.2f, 0.1f); }},
        {"a rectangle's pivot moves",
         [](Hud& h) { h.pic.object().component<UiRect>()->pivot = Vec2(1, 1); }},
        {"an object is hidden", [](Hud& h) { h.group.setActive(false); }},
        {"a hidden object is shown", [](Hud& h) { h.hidden.object().setActive(true); }},
        {"a picture is switched off", [](Hud& h) { h.pic.setEnabled(false); }},
        {"a label is switched off", [](Hud& h) { h.label.setEnabled(false); }},
        {"a picture is recoloured", [](Hud& h) { h.pic.color = Vec4(1, 0, 0, 0.5f); }, true, false},
        {"a picture is made invisible", [](Hud& h) { h.inner.color.w = 0; }, true, false},
        {"a picture gets a sprite", [](Hud& h) { h.pic.sprite.ptr = h.sprite; }, true, false},
        {"a fill method is chosen", [](Hud& h) { h.pic.fillMethod = Image::FillMethod::Radial360; },
         true, false, [](Hud& h) { h.pic.setFillAmount(0.6f); }},
        {"a picture is filled less", [](Hud& h) { h.pic.setFillAmount(0.3f); }, true, false,
         [](Hud& h) { h.pic.fillMethod = Image::FillMethod::Vertical; }},
        {"a fill starts from the other side", [](Hud& h) { h.pic.fillOrigin = 1; }, true, false,
         [](Hud& h) {
             // Half full, so that the side it starts from shows; a full picture would look the
             // same from either.
             h.pic.fillMethod = Image::FillMethod::Horizontal;
             h.pic.setFillAmount(0.5f);
         }},
        {"a radial fill turns the other way", [](Hud& h) { h.pic.fillClockwise = false; }, true,
         false,
         [](Hud& h) {
             // A part fill is needed for the direction to matter: 0.4 of a turn one way covers
             // other ground than 0.4 the other way.
             h.pic.fillMethod = Image::FillMethod::Radial360;
             h.pic.setFillAmount(0.4f);
         }},
        {"a label's text changes", [](Hud& h) { h.label.text = "Hello again"; }, true, false},
        {"a label is recoloured", [](Hud& h) { h.label.color = Vec4(0, 1, 0, 1); }, true, false},
        {"a label's size changes", [](Hud& h) { h.label.fontSize = 24; }, true, false},
        {"a label's alignment changes",
         [](Hud& h) { h.label.alignment = Text::Alignment::MiddleRight; }, true, false},
        {"a label stops wrapping", [](Hud& h) { h.label.wrap = false; }, true, false,
         [](Hud& h) { h.label.text = "a label far too long for its box, wrapped"; }},
        {"a label's smallest size changes", [](Hud& h) { h.label.minFontSize = 14; }, true, false,
         [](Hud& h) {
             // Long enough that it shrinks all the way to the least size, so changing that to 14
             // alters the glyphs. A text that fits at a larger size would come out the same.
             h.label.text =
                 "a label far too long for its box, wrapped and shrunk to fit, and then "
                 "some more words, so many that it takes the smallest size there is";
         }},
        {"a label stops taking presses", [](Hud& h) { h.label.raycastTarget = false; }, false},
        {"a button is greyed out", [](Hud& h) { h.button.interactable = false; }, true, false},
        {"a button is held",
         [](Hud& h) {
             h.system.press(h.button);
             h.ui.tw.frame();
         },
         true, false},
        {"a button gets a pressed sprite while held",
         [](Hud& h) { h.button.pressedSprite.ptr = h.sprite; }, true, false,
         [](Hud& h) {
             h.system.press(h.button);
             h.ui.tw.frame();
         }},
        {"a button shows its state on another picture",
         [](Hud& h) { h.button.targetImage.reset(&h.inner); }, true, false,
         [](Hud& h) { h.button.interactable = false; }},
        {"a button is switched off", [](Hud& h) { h.button.setEnabled(false); }, true, true,
         [](Hud& h) { h.button.interactable = false; }},
        {"a bar's value changes", [](Hud& h) { h.bar.setValue(0.9f); }},
        {"a bar's direction changes",
         [](Hud& h) { h.bar.direction = Slider::Direction::RightToLeft; }},
        {"a bar stops taking presses", [](Hud& h) { h.bar.interactable = false; }, false},
        {"the mask is switched off", [](Hud& h) { h.mask.setEnabled(false); }},
        {"a picture goes under its siblings", [](Hud& h) { place(h.edge).setAsFirstSibling(); }},
        {"a new picture comes", [](Hud& h) { h.ui.picture("new", 200, 20, 40, 40, &h.group); }},
        {"a picture is destroyed",
         [](Hud& h) {
             // The object's destruction is followed by a frame, unlike the case below, which
             // destroys a component and expects the very next build to show it.
             h.world.destroy(h.pic.object());
             h.ui.tw.frame();
         }},
        {"a picture component is destroyed, seen in the same frame",
         [](Hud& h) { h.world.destroy(h.inner); }},
        {"an object gets a picture",
         [](Hud& h) { h.labelObject.add<Image>().color = Vec4(0, 0, 1, 1); }, true, false},
        {"a picture component is destroyed",
         [](Hud& h) {
             h.world.destroy(h.inner);
             h.ui.tw.frame();
         }},
        {"an object gets a rectangle",
         [](Hud& h) {
             // The object plain starts with an Image but no rectangle, and getting one must make
             // it both show and take presses.
             h.group.transform().find("plain")->object().add<UiRect>().place(Vec2(0), Vec2(5, 5),
                                                                             Vec2(30, 30), Vec2(0));
         },
         true, true, [](Hud& h) { h.ui.tw.object("plain", &h.group).add<Image>(); }},
        {"a picture moves to another parent",
         [](Hud& h) { place(h.inner).setParent(&h.barObject.transform(), false); }},
        {"the canvases swap their order", [](Hud& h) { h.otherCanvas.sortingOrder = -1; }},
        {"a canvas's reference size changes",
         [](Hud& h) { h.ui.canvas.referenceResolution = Vec2(1000, 600); }},
        {"a canvas blends its scale otherwise", [](Hud& h) { h.ui.canvas.matchWidthOrHeight = 0; },
         true, true, [](Hud& h) { h.ui.canvas.referenceResolution = Vec2(1000, 480); }},
        {"a canvas is hidden", [](Hud& h) { h.otherCanvasObject.setActive(false); }},
        {"a new canvas comes",
         [](Hud& h) {
             SceneObject& o = h.ui.tw.object("Third");
             // Order 5 puts it above the other canvases, so its picture covers theirs and takes
             // their presses where they overlap.
             o.add<Canvas>().sortingOrder = 5;
             h.ui.picture("top", 100, 100, 500, 300, &o);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hud h;
        c.before(h);
        // This draw and the hit tests after it fill what is kept; without them the build after the
        // change would have nothing old to reuse, and the case would prove nothing.
        const UiDrawList before = h.draw();
        const std::string pressesBefore = pressMap(h.system.layout(h.world));
        c.change(h);
        const UiDrawList after = h.draw();
        const UiLayout& kept = h.system.layout(h.world);
        EXPECT_TRUE(sameLayout(kept, h.layoutFresh()));
        // Guards the case itself: with a change that alters nothing, kept and fresh would agree
        // without anything being tested.
        if (c.drawn) {
            EXPECT_FALSE(sameList(before, after)) << "the change does not show";
        }
        if (c.presses) {
            EXPECT_NE(pressMap(kept), pressesBefore) << "presses do not follow";
        } else {
            EXPECT_EQ(pressMap(kept), pressesBefore);
        }
        // The list in after was built on kept triangles, and this is the same scene from nothing.
        // It has to come after the layout checks, since drawFresh forgets what was kept.
        EXPECT_TRUE(sameList(after, h.drawFresh()));
        // And the build after that, with nothing changed, still has it.
        EXPECT_TRUE(sameList(h.draw(), after));
    }
}

// Labels drawn before the font's atlas grows point into it where their glyphs were: they are
// drawn again, not kept.
TEST(UiKept, LabelsAreDrawnAgainWhenTheFontsAtlasChanges) {
    Hud h;
    Font* font = Font::defaultFont();
    ASSERT_NE(font, nullptr);
    // Keeps the label's triangles, which point to its glyphs' places in the atlas as it is now.
    h.draw();
    const uint64_t generation = font->generation();
    SceneObject& big = h.ui.rect("big", 0, 0, 800, 480);
    Text& text = big.add<Text>();
    text.fontSize = 150;
    // The least size equals the full size, so the text cannot shrink to fit and its glyphs are
    // baked at 150, large enough to make the atlas change.
    text.minFontSize = 150;
    text.text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789";
    const UiDrawList after = h.draw();
    // The test rests on these glyphs not being in the atlas yet; if the generation stood still,
    // the kept label would still be right and nothing would be tested.
    ASSERT_NE(font->generation(), generation) << "the atlas did not change";
    EXPECT_TRUE(sameList(after, h.drawFresh()));
}

TEST(UiKept, ANewWindowSizeLaysEverythingOutAgain) {
    Hud h;
    h.draw();
    const UiDrawList& big = h.draw(1600, 960);
    // Twice the window doubles the scale of the canvases, so no node's place on screen can be
    // reused and the count must be that of all the nodes.
    EXPECT_EQ(h.system.lastDrawWork().laidOut,
              static_cast<int>(h.system.layout(h.world).nodes().size()));
    const UiDrawList bigAgain = big;
    EXPECT_TRUE(sameList(bigAgain, h.drawFresh(1600, 960)));
}

TEST(UiKept, OnlyWhatChangedIsWorkedOutAgain) {
    Hud h;
    h.draw();
    const int nodes = static_cast<int>(h.system.layout(h.world).nodes().size());
    struct Case {
        const char* what;
        std::function<void(Hud&)> change;
        // laidOut counts the nodes whose place was worked out again, redrawn those whose triangles
        // were. A node counts as redrawn even without a picture: the group has none, yet moving it
        // gives 2, for itself and the picture in it. A new colour or text leaves the places alone,
        // so it gives 0 and 1.
        int laidOut, redrawn;
    };
    const Case cases[] = {
        {"nothing", [](Hud&) {}, 0, 0},
        {"one picture moves",
         [](Hud& h) { h.pic.object().transform().setLocalPosition(Vec3(1, 2, 0)); }, 1, 1},
        {"one picture is recoloured", [](Hud& h) { h.pic.color.x = 0.5f; }, 0, 1},
        {"a label's text changes", [](Hud& h) { h.label.text = "Bye"; }, 0, 1},
        // The group and the picture in it.
        {"a group moves", [](Hud& h) { h.group.transform().setLocalPosition(Vec3(3, 0, 0)); }, 2,
         2},
        // The fill follows the bar's value.
        {"a bar's value changes", [](Hud& h) { h.bar.setValue(0.25f); }, 1, 1},
        // The focus's frame is drawn each time on top; nothing else changes.
        {"a frame of play without changes", [](Hud& h) { h.ui.tw.frame(); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One scene runs through all the cases, so each is counted against the state the case
        // before left, and a change must set a value that is not already there.
        c.change(h);
        h.draw();
        EXPECT_EQ(h.system.lastDrawWork().laidOut, c.laidOut);
        EXPECT_EQ(h.system.lastDrawWork().redrawn, c.redrawn);
        // A hit test between frames lays out nothing again either.
        EXPECT_EQ(h.system.layout(h.world).workedOut(), 0);
    }
    EXPECT_EQ(static_cast<int>(h.system.layout(h.world).nodes().size()), nodes);

    // A value that is not a number never matches itself: that node is worked out each time.
    h.pic.object().transform().setLocalPosition(Vec3(std::nanf(""), 0, 0));
    // The first round would count the picture in any event, as it has just moved; the second shows
    // that it is worked out again with nothing changed. The count stays at 1 because nothing hangs
    // below the picture.
    for (int i = 0; i < 2; ++i) {
        h.draw();
        EXPECT_EQ(h.system.lastDrawWork().laidOut, 1);
    }
}

TEST(UiKept, TheFocusFrameFollowsTheFocusOverKeptTriangles) {
    Hud h;
    SceneObject& menu = h.ui.tw.object("menu", &h.ui.canvasObject);
    // No first is given, so the focus starts on the first button of the group that can be pressed.
    menu.add<FocusGroup>();
    Button& a = h.ui.button("a", 100, 420, 80, 40, &menu);
    h.ui.button("b", 300, 420, 80, 40, &menu);
    h.ui.tw.frame();
    h.ui.input.injectKeyDown(Key::Right);
    h.ui.tw.frame();
    // Let go, so that the next press of the same key counts as a new one.
    h.ui.input.injectKeyUp(Key::Right);
    h.ui.tw.frame();
    const UiDrawList shown = h.draw();
    EXPECT_TRUE(sameList(shown, h.drawFresh()));
    ASSERT_TRUE(UiFocus::of(h.world).visible());
    EXPECT_EQ(UiFocus::of(h.world).focused(), &a);
    // The focus is shown already, so this time the key moves it to the other button and the frame
    // goes with it, over triangles that are still kept.
    h.ui.input.injectKeyDown(Key::Right);
    h.ui.tw.frame();
    const UiDrawList moved = h.draw();
    EXPECT_FALSE(sameList(shown, moved));
    EXPECT_TRUE(sameList(moved, h.drawFresh()));
}

// The list of canvases in drawing order is kept between lookups: every change to which
// canvases are roots, or to their order, shows in the very next answer, within the frame.
TEST(UiKept, TheCanvasListFollowsEveryChangeInTheNextAnswer) {
    struct Canvases {
        test::UiFixture ui;
        World& world = ui.tw.world();
        UiSystem& system = UiSystem::of(world);
        SceneObject& secondObject = ui.tw.object("Second");
        Canvas& second = secondObject.add<Canvas>();
        // Inner sits inside Second, so it is a canvas but not a root, and it comes into the answer
        // once no canvas stands above it.
        SceneObject& innerObject = ui.tw.object("Inner", &secondObject);
        Canvas& inner = innerObject.add<Canvas>();

        std::vector<std::string> names() {
            std::vector<std::string> out;
            for (const Canvas* c : system.rootCanvases())
                out.push_back(c->object().name());
            return out;
        }
    };
    using Names = std::vector<std::string>;
    struct Case {
        const char* what;
        std::function<void(Canvases&)> change;
        Names expected;
        std::function<void(Canvases&)> before = [](Canvases&) {};
    };
    // A lower sortingOrder comes first: Third at -1 goes before the two others. Equal ones stand
    // in the order they came to be shown, so Canvas, hidden and shown again, goes after Second.
    const Case cases[] = {
        {"nothing", [](Canvases&) {}, {"Canvas", "Second"}},
        {"a canvas comes",
         [](Canvases& c) { c.ui.tw.object("Third").add<Canvas>().sortingOrder = -1; },
         {"Third", "Canvas", "Second"}},
        {"a canvas's object is hidden",
         [](Canvases& c) { c.ui.canvasObject.setActive(false); },
         {"Second"}},
        {"a hidden canvas shows again, after those shown meanwhile",
         [](Canvases& c) { c.ui.canvasObject.setActive(true); },
         {"Second", "Canvas"},
         [](Canvases& c) { c.ui.canvasObject.setActive(false); }},
        {"a canvas is drawn above the others",
         [](Canvases& c) { c.ui.canvas.sortingOrder = 3; },
         {"Second", "Canvas"}},
        {"a canvas goes back below",
         [](Canvases& c) { c.second.sortingOrder = 0; },
         {"Canvas", "Second"},
         [](Canvases& c) { c.second.sortingOrder = -2; }},
        {"a canvas is destroyed, seen within the frame",
         [](Canvases& c) { c.world.destroy(c.ui.canvas); },
         {"Second"}},
        {"a canvas is destroyed: the one inside it stands on its own within the frame",
         [](Canvases& c) { c.world.destroy(c.second); },
         {"Canvas", "Inner"}},
        {"a canvas's object is destroyed",
         [](Canvases& c) {
             // Destroying the object takes Inner, its child, along, so Canvas alone is left. In
             // the case above just the component goes, the objects stay, and Inner becomes a root.
             c.world.destroy(c.secondObject);
             c.ui.tw.frame();
         },
         {"Canvas"}},
        {"a canvas moves into another",
         [](Canvases& c) { c.secondObject.transform().setParent(&c.ui.canvasObject.transform()); },
         {"Canvas"}},
        {"a canvas inside another moves out",
         [](Canvases& c) { c.innerObject.transform().setParent(nullptr); },
         {"Canvas", "Second", "Inner"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Canvases c;
        k.before(c);
        c.names();  // the list is kept from here on
        k.change(c);
        EXPECT_EQ(c.names(), k.expected);
        EXPECT_EQ(c.names(), k.expected) << "the second answer, from the kept list";
    }
}

}  // namespace
}  // namespace sb
