/*
 * Follows text from raw bytes to triangles: decoding UTF-8, baking glyphs into a font's atlas,
 * setting lines in a box, and the vertices a scene gives. The drawing tests build a scene with the
 * fixture, call buildUiDrawList and tell glyphs from plain pictures by the image each command
 * carries. The layout tests go through the helper lay straight to TextLayout::build, with no
 * scene. The atlas test loads its own font, so that the counters it compares move only by its own
 * glyph calls.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"

namespace sb {
namespace {

// Sums over the whole list, since one image's triangles may be split over several commands. A null
// image picks the plain quads, such as an Image without a sprite; the atlas's address picks the
// glyphs.
size_t verticesWith(const UiDrawList& list, const UiImageData* image) {
    size_t n = 0;
    for (const UiDrawCommand& c : list.commands) {
        if (c.image == image) n += c.vertexCount;
    }
    return n;
}

TEST(TextDrawing, SwitchedOffTextIsNotDrawnWhileItsObjectStaysActive) {
    test::UiFixture ui;
    SceneObject& label = ui.rect("Label", 100, 100, 300, 40);
    label.add<Image>();  // a backing picture on the same object
    Text& text = label.add<Text>();
    text.text = "0/5";
    text.fontSize = 24;
    Font* font = Font::defaultFont();
    ASSERT_NE(font, nullptr) << "DejaVu Sans comes with fonts-dejavu-core";

    UiDrawList list;
    buildUiDrawList(ui.tw.world(), 800, 480, list);
    EXPECT_EQ(verticesWith(list, &font->atlas()), 3u * 6u) << "three glyphs, two triangles each";
    EXPECT_EQ(verticesWith(list, nullptr), 6u);

    text.setEnabled(false);
    // The same list is passed again, so the build has to replace the 18 glyph vertices left from
    // before, not add to them.
    buildUiDrawList(ui.tw.world(), 800, 480, list);
    EXPECT_EQ(verticesWith(list, &font->atlas()), 0u);
    EXPECT_EQ(verticesWith(list, nullptr), 6u) << "the object and its picture are still shown";
    EXPECT_TRUE(label.activeInTree());

    text.setEnabled(true);
    buildUiDrawList(ui.tw.world(), 800, 480, list);
    EXPECT_EQ(verticesWith(list, &font->atlas()), 3u * 6u);
}

TEST(TextDrawing, GlyphsAreTintedAndSitInsideTheLabelOnScreen) {
    test::UiFixture ui;
    SceneObject& label = ui.rect("Label", 100, 100, 300, 40);
    Text& text = label.add<Text>();
    text.text = "Level 1";
    text.color = Vec4(0, 1, 0, 1);
    UiDrawList list;
    buildUiDrawList(ui.tw.world(), 1600, 960, list);  // scale 2: the label is 600 x 80 px
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(list.vertices.empty());
    for (const UiVertex& v : list.vertices) {
        EXPECT_EQ(v.color, text.color);
        // Sideways the label runs from 100 x 2 = 200 to (100 + 300) x 2 = 800.
        EXPECT_GE(v.position.x, 200);
        EXPECT_LE(v.position.x, 800);
        // The label is placed from the bottom of the window but vertices count from the top: its
        // top edge, (100 + 40) x 2 = 280 up, becomes 960 - 280 = 680, and its bottom edge 960 -
        // 200 = 760.
        EXPECT_GE(v.position.y, 960 - 280);
        EXPECT_LE(v.position.y, 960 - 200);
        EXPECT_GE(v.uv.x, 0);
        EXPECT_LE(v.uv.x, 1);
    }
}

class TextFit : public ::testing::Test {
  protected:
    Font* font = Font::defaultFont();
    // A fatal failure here keeps the test body from running, and lay dereferences font without a
    // check of its own.
    void SetUp() override { ASSERT_NE(font, nullptr); }

    // align counts the nine places row by row from the upper left: 4 gives 4 % 3 = 1 and 4 / 3 =
    // 1, the middle both ways, and 8 gives 2 and 2, the lower right.
    TextLayout lay(const std::string& s, Vec2 box, int size, bool wrap = true, int align = 0,
                   int minSize = 6) {
        TextLayout::Params p;
        p.sizePx = box;
        p.fontSize = size;
        p.minFontSize = minSize;
        p.wrap = wrap;
        p.horizontal = align % 3;
        p.vertical = align / 3;
        return TextLayout::build(*font, s, p);
    }
};

TEST_F(TextFit, TextNeverLeavesItsRectangle) {
    struct Case {
        const char* text;
        Vec2 box;
        int size;
        bool wrap;
    };
    const Case cases[] = {
        {"Welcome to Mission 1, Destroy 5 Cars to finish your mission.", {200, 60}, 20, true},
        {"Welcome to Mission 1, Destroy 5 Cars to finish your mission.", {200, 60}, 20, false},
        {"Supercalifragilisticexpialidocious", {50, 100}, 30, true},
        {"Time recorded: 123 Sec", {40, 8}, 14, true},  // does not fit even at the least size
        {"a\n\nb\nc", {100, 30}, 14, true},
        {"", {100, 30}, 14, true},
        {"   ", {100, 30}, 14, true},
        {"x", {0, 0}, 14, true},
    };
    for (const Case& c : cases) {
        const TextLayout l = lay(c.text, c.box, c.size, c.wrap);
        for (const auto& q : l.quads) {
            EXPECT_GE(q.min.x, 0) << c.text;
            EXPECT_GE(q.min.y, 0) << c.text;
            EXPECT_LE(q.max.x, c.box.x) << c.text;
            EXPECT_LE(q.max.y, c.box.y) << c.text;
        }
    }
}

TEST_F(TextFit, WrapsAtSpacesThenShrinksThenCuts) {
    const std::string line = "Welcome to Mission 1, Destroy 5 Cars to finish your mission.";
    const TextLayout roomy = lay(line, {200, 300}, 20);
    EXPECT_GT(roomy.lineCount, 1);
    EXPECT_EQ(roomy.fontSize, 20) << "wrapped lines fit at full size";
    EXPECT_FALSE(roomy.clipped);

    // The width is the same as above and the height drops from 300 to 40, so it is the height that
    // forces the smaller size.
    const TextLayout tight = lay(line, {200, 40}, 20);
    EXPECT_LT(tight.fontSize, 20) << "too tall when wrapped: drawn smaller";
    EXPECT_FALSE(tight.clipped);

    // A least size of 10 cannot fit in a height of 5, so shrinking stops there and the rest is
    // cut.
    const TextLayout hopeless = lay(line, {30, 5}, 20, true, 0, 10);
    EXPECT_EQ(hopeless.fontSize, 10) << "never below the least size";
    EXPECT_TRUE(hopeless.clipped);

    const TextLayout oneLine = lay("Shoot 5 cars", {400, 50}, 20, false);
    EXPECT_EQ(oneLine.lineCount, 1);
    EXPECT_EQ(lay("a\n\nb", {400, 200}, 20).lineCount, 3) << "line breaks are kept";
    EXPECT_EQ(lay("hello   ", {400, 200}, 20).lineCount, 1) << "trailing spaces add no line";
}

TEST_F(TextFit, AlignmentPlacesTheBlock) {
    auto extent = [](const TextLayout& l) {
        Vec2 lo(1e9f), hi(-1e9f);
        for (const auto& q : l.quads) {
            lo = glm::min(lo, q.min);
            hi = glm::max(hi, q.max);
        }
        return std::pair(lo, hi);
    };
    const Vec2 box(300, 100);
    auto [ul, ulHi] = extent(lay("N", box, 20, true, 0));
    auto [cc, ccHi] = extent(lay("N", box, 20, true, 4));
    auto [lr, lrHi] = extent(lay("N", box, 20, true, 8));
    // y grows downward here. The limits leave room for the blank space around the letter, whose
    // ink does not fill its line.
    EXPECT_LT(ul.x, 5);
    EXPECT_LT(ul.y, 10);
    EXPECT_NEAR((cc.x + ccHi.x) * 0.5f, 150, 3);
    EXPECT_NEAR((cc.y + ccHi.y) * 0.5f, 50, 6);
    EXPECT_GT(lrHi.x, 290);
    EXPECT_GT(lrHi.y, 90);
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    struct Case {
        std::string in;
        std::vector<uint32_t> out;
    };
    // In these cases a malformed sequence gives one U+FFFD for each of its bytes, and decoding
    // goes on at the next byte, which is why the z survives. A good one joins the payload bits: C3
    // gives 00011 and A9 gives 101001, together 0xE9.
    const Case cases[] = {
        {"Ab", {'A', 'b'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x9A\x97", {0x1F697}},
        {"\xC3", {0xFFFD}},                                      // cut short
        {"\x80z", {0xFFFD, 'z'}},                                // stray continuation byte
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},                          // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},              // a surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // past U+10FFFF
        {"\xFF", {0xFFFD}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeUtf8(c.in), c.out);
}

TEST(FontAtlas, GlyphsBakeOnceAndTheAtlasGrowsWhenFull) {
    std::string error;
    auto font = Font::load(Font::kDefaultPath, error);
    ASSERT_TRUE(font) << error;
    const int g = font->glyphIndex('A');
    const Font::Glyph first = font->glyph(g, 40);
    // Read after the first call, which had to bake the glyph; the second call for the same glyph
    // and size must leave it alone.
    const uint32_t version = font->atlas().version;
    const Font::Glyph again = font->glyph(g, 40);
    EXPECT_EQ(again.atlasX, first.atlasX);
    EXPECT_EQ(font->atlas().version, version) << "a baked glyph is not drawn again";
    EXPECT_TRUE(first.inAtlas);
    EXPECT_FALSE(font->glyph(font->glyphIndex(' '), 40).inAtlas) << "a space has no pixels";

    const uint64_t generation = font->generation();
    const int startHeight = font->atlas().height;
    for (int px = 60; px < 200; px += 2)
        font->glyph(font->glyphIndex('W'), px);
    EXPECT_GT(font->atlas().height, startHeight);
    EXPECT_NE(font->generation(), generation);
    EXPECT_EQ(font->atlas().rgba.size(),
              size_t(font->atlas().width) * size_t(font->atlas().height) * 4);

    // Far more than fits: the atlas starts over instead of failing.
    for (int px = 150; px <= Font::kMaxPixelSize; px += 3)
        for (char c = 'A'; c <= 'Z'; ++c)
            EXPECT_TRUE(font->glyph(font->glyphIndex(c), px).inAtlas);
    EXPECT_LE(font->atlas().height, Font::kMaxAtlasHeight);
}

TEST(FontAtlas, RefusesWhatIsNotAFont) {
    std::string error;
    EXPECT_EQ(Font::fromBytes({1, 2, 3}, error), nullptr);
    EXPECT_FALSE(error.empty());
    error.clear();
    // Long enough for a font's header, unlike the three bytes above, so here it is the content
    // that has to be refused.
    EXPECT_EQ(Font::fromBytes(std::vector<uint8_t>(64, 0x41), error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Font::load("/no/such/font.ttf", error), nullptr);
}

}  // namespace
}  // namespace sb
