// Masks: what they let through of the pictures, labels and presses below them.
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiClipRegion.h"

namespace sb {
namespace {

constexpr float kTol = 1e-2f;

float triangleArea(Vec2 a, Vec2 b, Vec2 c) {
    return 0.5f * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

// Screen area the draw list covers (its triangles do not overlap in these scenes).
float coveredArea(const UiDrawList& list) {
    float a = 0;
    for (size_t i = 0; i + 2 < list.vertices.size(); i += 3)
        a += triangleArea(list.vertices[i].position, list.vertices[i + 1].position,
                          list.vertices[i + 2].position);
    return a;
}

// Counts vertices outside a window-pixel box.
int outside(const UiDrawList& list, Vec2 lo, Vec2 hi) {
    int n = 0;
    for (const UiVertex& v : list.vertices) {
        const Vec2 p = v.position;
        if (p.x < lo.x - kTol || p.y < lo.y - kTol || p.x > hi.x + kTol || p.y > hi.y + kTol) ++n;
    }
    return n;
}

class RectMaskTest : public ::testing::Test {
  protected:
    test::UiFixture ui;
    UiDrawList list;

    // A mask at x, y, w, h reference pixels (one window pixel each at 800 x 480).
    SceneObject& mask(const std::string& name, float x, float y, float w, float h,
                      SceneObject* parent = nullptr) {
        SceneObject& o = ui.rect(name, x, y, w, h, parent);
        o.add<RectMask>();
        return o;
    }
    const UiDrawList& draw() {
        buildUiDrawList(ui.tw.world(), 800, 480, list);
        return list;
    }
    // Window-pixel box of a reference rectangle given by its bottom-left corner and size.
    static std::pair<Vec2, Vec2> box(float x, float y, float w, float h) {
        return {Vec2(x, 480 - y - h), Vec2(x + w, 480 - y)};
    }
};

TEST_F(RectMaskTest, APictureHalfOutsideIsCutAtTheEdgeWithItsTextureFollowing) {
    SceneObject& m = mask("Mask", 100, 100, 200, 100);
    // 100 x 100, its right half past the mask's right edge and its top quarter above it.
    ui.picture("Pic", 150, 25, 100, 100, &m);
    draw();
    const auto [lo, hi] = box(100, 100, 200, 100);
    ASSERT_FALSE(list.vertices.empty());
    EXPECT_EQ(outside(list, lo, hi), 0);
    EXPECT_NEAR(coveredArea(list), 50.0f * 75.0f, 1.0f) << "exactly the overlap is drawn";
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].vertexCount, list.vertices.size());
    EXPECT_EQ(list.vertices.size() % 3, 0u);
    // The picture spans x 250..350 with u 0..1: at the cut (x 300) u is 0.5; v runs 0 at the
    // top (y 255) to 1 at the bottom (y 355), so the cut at y 280 is v 0.25.
    for (const UiVertex& v : list.vertices) {
        EXPECT_NEAR(v.uv.x, (v.position.x - 250) / 100, 1e-3) << v.position.x;
        EXPECT_NEAR(v.uv.y, (v.position.y - 255) / 100, 1e-3) << v.position.y;
    }
}

TEST_F(RectMaskTest, TurnedContentAndATurnedMaskAreCutToTheMaskOnScreen) {
    struct Case {
        const char* what;
        float maskTurn, contentTurn;
    };
    const Case cases[] = {{"turned content", 0, 30}, {"turned mask", 45, 0}, {"both", 20, -65}};
    for (const Case& k : cases) {
        test::UiFixture fresh;
        SceneObject& m = fresh.rect("Mask", 350, 190, 100, 100);
        m.add<RectMask>();
        m.component<UiRect>()->pivot = Vec2(0.5f);
        m.transform().setLocalPosition(Vec3(400, 240, 0));
        m.transform().setLocalEulerAngles(Vec3(0, 0, k.maskTurn));
        // A 200 x 200 picture about the same centre covers the mask at any angle.
        SceneObject& pic = fresh.rect("Pic", 0, 0, 200, 200, &m);
        pic.add<Image>();
        UiRect& r = *pic.component<UiRect>();
        r.place(Vec2(0.5f), Vec2(0), Vec2(200, 200));
        pic.transform().setLocalEulerAngles(Vec3(0, 0, k.contentTurn));
        buildUiDrawList(fresh.tw.world(), 800, 480, list);

        auto corners = UiSystem::of(fresh.tw.world()).screenCorners(fresh.tw.world(), m);
        ASSERT_TRUE(corners);
        UiClipRegion shape(std::vector<Vec2>(corners->begin(), corners->end()));
        ASSERT_FALSE(list.vertices.empty()) << k.what;
        int stray = 0;
        for (const UiVertex& v : list.vertices) {
            // Pulled a hair towards the centre so rounding on the edge does not count.
            const Vec2 p = v.position + (Vec2(400, 240) - v.position) * 1e-4f;
            if (!shape.contains(p)) ++stray;
        }
        EXPECT_EQ(stray, 0) << k.what;
        EXPECT_NEAR(coveredArea(list), 100.0f * 100.0f, 1.0f) << k.what;
    }
}

TEST_F(RectMaskTest, TextIsCutAtTheMaskToo) {
    Font* font = Font::defaultFont();
    ASSERT_NE(font, nullptr);
    SceneObject& m = mask("Mask", 100, 100, 120, 60);
    // A long line that runs well past the mask's right edge.
    SceneObject& label = ui.rect("Label", 10, 10, 400, 40, &m);
    Text& text = label.add<Text>();
    text.text = "MASKED LABEL RUNS ON";
    text.fontSize = 30;
    text.wrap = false;
    const auto [lo, hi] = box(100, 100, 120, 60);

    m.component<RectMask>()->setEnabled(false);
    draw();
    EXPECT_GT(outside(list, lo, hi), 0) << "without the mask the line runs out";

    m.component<RectMask>()->setEnabled(true);
    draw();
    ASSERT_FALSE(list.vertices.empty()) << "the start of the line still shows";
    EXPECT_EQ(outside(list, lo, hi), 0);
    for (const UiDrawCommand& c : list.commands)
        EXPECT_EQ(c.image, &font->atlas());
}

TEST_F(RectMaskTest, APressOutsideTheMaskDoesNotReachWhatItHides) {
    // Behind the mask, a button that spans the whole area.
    ui.button("Behind", 0, 0, 400, 400);
    SceneObject& m = mask("Mask", 100, 100, 100, 100);
    Button& masked = ui.button("Masked", 30, 25, 100, 50, &m);  // 130..230: spills out

    ui.tap(ui.screen(175, 150));  // on the visible half
    EXPECT_EQ(ui.calls(), (std::vector<std::string>{"Masked down", "Masked up", "Masked click"}));
    ui.calls().clear();

    ui.tap(ui.screen(225, 150));  // on the hidden half: the press goes to what shows there
    EXPECT_EQ(ui.calls(), (std::vector<std::string>{"Behind down", "Behind up", "Behind click"}));

    // A button whose centre the mask hides is not within a finger's reach.
    UiSystem& sys = UiSystem::of(ui.tw.world());
    EXPECT_TRUE(sys.reachable(ui.tw.world(), masked));
    masked.transform().setLocalPosition(Vec3(90, 25, 0));
    EXPECT_FALSE(sys.reachable(ui.tw.world(), masked));
}

TEST_F(RectMaskTest, NestedMasksShowOnlyWhereTheyOverlap) {
    SceneObject& outer = mask("Outer", 100, 100, 200, 200);
    SceneObject& inner = mask("Inner", 150, 150, 200, 200, &outer);  // 250..450 on screen
    ui.picture("Pic", -500, -500, 2000, 2000, &inner);
    ui.button("Corner", 0, 0, 100, 100, &inner);  // at 250..350: only 250..300 shows
    draw();
    const auto [lo, hi] = box(250, 250, 50, 50);
    EXPECT_EQ(outside(list, lo, hi), 0);
    EXPECT_NEAR(coveredArea(list), 2 * 50.0f * 50.0f, 1.0f) << "picture and button, each 50 x 50";

    ui.tap(ui.screen(275, 275));
    EXPECT_EQ(ui.calls().size(), 3u);
    ui.calls().clear();
    ui.tap(ui.screen(325, 325));  // inside the inner mask, outside the outer one
    EXPECT_TRUE(ui.calls().empty());

    // Masks that do not overlap at all leave nothing to draw or press.
    inner.transform().setLocalPosition(Vec3(300, 50, 0));  // 400..600 across, 150..350 up
    draw();
    EXPECT_TRUE(list.vertices.empty());
    ui.tap(ui.screen(425, 200));
    EXPECT_TRUE(ui.calls().empty());
}

TEST_F(RectMaskTest, AMaskOfNoSizeHidesEverythingBelowIt) {
    SceneObject& m = mask("Mask", 100, 100, 0, 100);
    ui.picture("Pic", 0, 0, 50, 50, &m);
    ui.button("Btn", 0, 0, 50, 50, &m);
    draw();
    EXPECT_TRUE(list.vertices.empty());
    ui.tap(ui.screen(110, 110));
    EXPECT_TRUE(ui.calls().empty());
}

TEST_F(RectMaskTest, WithoutAMaskOrWithEverythingInsideItNothingChanges) {
    SceneObject& holder = ui.rect("Holder", 100, 100, 300, 200);
    ui.picture("A", 50, 50, 50, 50, &holder).transform().setLocalEulerAngles(Vec3(0, 0, 30));
    ui.picture("B", 0, 0, 300, 200, &holder);  // exactly the holder's rectangle
    Text& t = ui.rect("Label", 20, 100, 200, 40, &holder).add<Text>();
    t.text = "0/5";
    draw();
    const std::vector<UiVertex> plain = list.vertices;
    const size_t commands = list.commands.size();
    ASSERT_FALSE(plain.empty());

    holder.add<RectMask>();
    draw();
    ASSERT_EQ(list.vertices.size(), plain.size());
    EXPECT_EQ(list.commands.size(), commands);
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(list.vertices[i].position, plain[i].position) << i;
        EXPECT_EQ(list.vertices[i].uv, plain[i].uv) << i;
    }
    // A mask further down does not touch its siblings or parents.
    ui.rect("Elsewhere", 500, 300, 10, 10).add<RectMask>();
    draw();
    EXPECT_EQ(list.vertices.size(), plain.size());
}

TEST(UiClipRegion, ShapesThatAreNotARegionAreEmpty) {
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        std::vector<Vec2> points;
        bool empty;
    };
    const Case cases[] = {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
        {"other winding", {{0, 10}, {10, 10}, {10, 0}, {0, 0}}, false},
        {"repeated corner", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, false},
        {"two points", {{0, 0}, {10, 0}}, true},
        {"flat", {{0, 0}, {5, 0}, {10, 0}, {5, 0}}, true},
        {"not a number", {{0, 0}, {nan, 0}, {10, 10}}, true},
        {"none", {}, true},
    };
    for (const Case& k : cases) {
        UiClipRegion r(k.points);
        EXPECT_EQ(r.empty(), k.empty) << k.what;
        EXPECT_EQ(r.contains(Vec2(5, 5)), !k.empty) << k.what;
        EXPECT_FALSE(r.contains(Vec2(15, 5))) << k.what;
        std::vector<UiVertex> out;
        r.clipTriangle({{2, 2}, {0, 0}, Vec4(1)}, {{8, 2}, {0, 0}, Vec4(1)},
                       {{5, 8}, {0, 0}, Vec4(1)}, out);
        EXPECT_EQ(out.size(), k.empty ? 0u : 3u) << k.what;
    }
}

}  // namespace
}  // namespace sb
