/*
 * Checks a partly filled image at three levels: the clamped amount on the component, the polygon
 * the painter derives from method, origin, direction and amount, and the vertices that reach the
 * draw list. The polygons are in unit coordinates with y upwards, while the draw list is in window
 * pixels with y downwards. An amount of 0 has to give nothing at both of the last two levels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "UiTestSupport.h"
#include "platform/ui/UiPainter.h"

namespace sb {
namespace {

using M = Image::FillMethod;

TEST(ImageFill, FillAmountIsKeptInZeroToOne) {
    test::TestWorld tw;
    Image& img = tw.add<Image>("img");
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float in, out;
    } cases[] = {{0.3f, 0.3f}, {0, 0},   {1, 1},    {-0.1f, 0},
                 {1.5f, 1},    {inf, 1}, {-inf, 0}, {std::nanf(""), 0}};
    // NaN has to come out as 0. A plain min/max clamp can let it through, depending on the order
    // of its arguments, so it has a case of its own beside the infinities.
    for (auto c : cases) {
        img.setFillAmount(c.in);
        EXPECT_EQ(img.fillAmount(), c.out) << c.in;
    }
    // Content and automation write the field through reflection: the same rule holds.
    const FieldInfo* f = staticTypeInfo<Image>()->field("fillAmount");
    ASSERT_NE(f, nullptr);
    // assign() returns an error text, empty on success. A value out of range is therefore accepted
    // and clamped, 7 to 1 and -2 to 0, not refused.
    EXPECT_EQ(f->assign(&img, Value(7.0)), "");
    EXPECT_EQ(img.fillAmount(), 1.0f);
    EXPECT_EQ(f->assign(&img, Value(-2.0)), "");
    EXPECT_EQ(img.fillAmount(), 0.0f);
}

// Shoelace formula: half the sum of the cross products of neighbouring corners, with the last
// corner joined to the first. The absolute value makes the winding irrelevant, so clockwise and
// anticlockwise fills can be compared. The unit square sums to 2 and gives 1; an empty polygon
// gives 0.
double area(const std::vector<Vec2>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2& u = p[i];
        const Vec2& v = p[(i + 1) % p.size()];
        a += double(u.x) * v.y - double(v.x) * u.y;
    }
    return std::fabs(a) * 0.5;
}

TEST(ImageFill, LinearFillsCoverTheirShareFromTheOrigin) {
    struct Case {
        M method;
        int origin;
        float amount;
        Vec2 lo, hi;
    };
    // Origin 0 fills from the left or the bottom and 1 from the right or the top. A quarter from
    // the right therefore covers x 0.75..1, and 0.6 from the top covers y 0.4..1.
    const Case cases[] = {
        {M::None, 0, 0.3f, {0, 0}, {1, 1}},  // no fill method: the whole picture
        {M::Horizontal, 0, 0.25f, {0, 0}, {0.25f, 1}},
        {M::Horizontal, 1, 0.25f, {0.75f, 0}, {1, 1}},
        {M::Vertical, 0, 0.6f, {0, 0}, {1, 0.6f}},
        {M::Vertical, 1, 0.6f, {0, 0.4f}, {1, 1}},
        {M::Horizontal, 0, 1.0f, {0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        auto poly = UiPainter::fillPolygon(static_cast<int>(c.method), c.origin, true, c.amount);
        ASSERT_EQ(poly.size(), 4u);
        // The box starts inside out, so the first point sets both of its corners.
        Vec2 lo(1e9f), hi(-1e9f);
        for (Vec2 p : poly) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        EXPECT_NEAR(lo.x, c.lo.x, 1e-6) << int(c.method) << "/" << c.origin;
        EXPECT_NEAR(lo.y, c.lo.y, 1e-6);
        EXPECT_NEAR(hi.x, c.hi.x, 1e-6);
        EXPECT_NEAR(hi.y, c.hi.y, 1e-6);
    }
    // Nothing filled means no points at all, not a polygon squeezed flat.
    EXPECT_TRUE(UiPainter::fillPolygon(int(M::Horizontal), 0, true, 0).empty());
    EXPECT_TRUE(UiPainter::fillPolygon(int(M::Radial360), 0, true, 0).empty());
}

TEST(ImageFill, RadialFillSweepsFromItsOriginPastTheCorners) {
    // A quarter from the bottom, clockwise: bottom centre, the bottom-left corner, left centre.
    auto q = UiPainter::fillPolygon(int(M::Radial360), 0, true, 0.25f);
    // The centre comes first and the rest follow the outline in sweep order. The count is asserted
    // because the loop below indexes four points.
    ASSERT_EQ(q.size(), 4u);
    const Vec2 expected[] = {{0.5f, 0.5f}, {0.5f, 0}, {0, 0}, {0, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(q[i].x, expected[i].x, 1e-5) << i;
        EXPECT_NEAR(q[i].y, expected[i].y, 1e-5) << i;
    }
    // Anticlockwise from the bottom goes right first.
    auto a = UiPainter::fillPolygon(int(M::Radial360), 0, false, 0.125f);
    // An eighth of a turn is 45 degrees and ends exactly on the bottom-right corner. The corner
    // and the end of the sweep are one point and must not appear twice, which leaves centre, start
    // and corner.
    ASSERT_EQ(a.size(), 3u);
    EXPECT_NEAR(a[2].x, 1.0f, 1e-5);
    EXPECT_NEAR(a[2].y, 0.0f, 1e-5);
    // Half from any side covers half the picture; a full one is the whole rectangle.
    for (int origin = 0; origin < 4; ++origin) {
        for (bool cw : {true, false}) {
            EXPECT_NEAR(area(UiPainter::fillPolygon(int(M::Radial360), origin, cw, 0.5f)), 0.5,
                        1e-5)
                << origin << cw;
            EXPECT_NEAR(area(UiPainter::fillPolygon(int(M::Radial360), origin, cw, 1.0f)), 1.0,
                        1e-6);
        }
    }
    // Areas grow with the amount.
    double last = 0;
    for (float f = 0.05f; f < 1.0f; f += 0.05f) {
        double now = area(UiPainter::fillPolygon(int(M::Radial360), 2, true, f));
        EXPECT_GT(now, last) << f;
        last = now;
    }
}

TEST(ImageFill, DrawnImageShowsOnlyItsFill) {
    test::UiFixture ui;
    Image& bar = ui.picture("bar", 100, 100, 200, 40);
    bar.fillMethod = M::Horizontal;
    bar.setFillAmount(0.5f);
    UiDrawList list;
    buildUiDrawList(ui.tw.world(), 800, 480, list);
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].image, nullptr) << "no sprite: flat colour";
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const UiVertex& v : list.vertices) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
    }
    // The bar spans x 100..300, so half of it ends at 200. Its y 100..140 is measured from the
    // bottom and turns into 340..380 from the top of the 480 pixel window.
    EXPECT_FLOAT_EQ(minX, 100);
    EXPECT_FLOAT_EQ(maxX, 200);
    EXPECT_FLOAT_EQ(minY, 480 - 140);
    EXPECT_FLOAT_EQ(maxY, 480 - 100);

    bar.setFillAmount(0);
    // The same list is used again, so this also shows that building starts by dropping the earlier
    // vertices.
    buildUiDrawList(ui.tw.world(), 800, 480, list);
    EXPECT_TRUE(list.vertices.empty()) << "an empty fill draws nothing";
}

}  // namespace
}  // namespace sb
