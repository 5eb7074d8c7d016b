/*
 * Checks a slider from its stored value to the rectangle it stretches, the callback it runs and
 * the pointer that drags it. The fixture builds a bar with a child fill and binds the value
 * callback to a recorder on the bar, so ui.calls() shows each notification in order. The slider
 * shows its value by moving the fill's anchors, which the layout then turns into pixels.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "platform/ui/Slider.h"

namespace sb {
namespace {

using Calls = std::vector<std::string>;

class SliderTest : public ::testing::Test {
  protected:
    // The members below are built from this one and from each other, so their order of declaration
    // matters.
    test::UiFixture ui;
    SceneObject& barObject = ui.rect("Bar", 100, 100, 200, 20);  // x 100..300
    Slider& slider = barObject.add<Slider>();
    SceneObject& fillObject = ui.tw.object("Fill", &barObject);
    UiRect& fill = fillObject.add<UiRect>();

    SliderTest() {
        barObject.add<test::UiRecorder>();
        // Anchors from 0 to 1 with no extra size make the fill cover the whole bar, so moving one
        // anchor is enough to show a value.
        fill.anchorMin = Vec2(0);
        fill.anchorMax = Vec2(1);
        fill.size = Vec2(0);
        fillObject.add<Image>();
        slider.fillRect.reset(&fill);
        slider.onValue = test::UiFixture::binding(barObject, "value");
    }
};

TEST_F(SliderTest, ValueIsClampedToZeroToOne) {
    const struct {
        float in, out;
    } cases[] = {{0.25f, 0.25f}, {-0.5f, 0},         {2, 1},        {1, 1},
                 {0, 0},         {std::nanf(""), 0}, {INFINITY, 1}, {-INFINITY, 0}};
    // Both setters have to clamp alike, with NaN going to 0.
    for (auto c : cases) {
        slider.setValue(c.in);
        EXPECT_EQ(slider.value(), c.out) << c.in;
        slider.setValueWithoutNotify(c.in);
        EXPECT_EQ(slider.value(), c.out) << c.in;
    }
    const FieldInfo* f = staticTypeInfo<Slider>()->field("value");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->assign(&slider, Value(3.5)), "");
    EXPECT_EQ(slider.value(), 1.0f);
}

TEST_F(SliderTest, OnValueRunsWithTheNewValueOnlyWhenItChanges) {
    slider.setValue(0.5f);
    slider.setValue(0.5f);
    slider.setValue(7);  // clamped to 1
    // No call here: 7 was already stored as 1, so the value does not change. The quiet setter and
    // the write through reflection below do change it, but are not reported either.
    slider.setValue(1);
    slider.setValueWithoutNotify(0.2f);
    staticTypeInfo<Slider>()->field("value")->assign(&slider, Value(0.3));
    EXPECT_EQ(ui.calls(), (Calls{"Bar value 0.500000", "Bar value 1.000000"}));
}

TEST_F(SliderTest, FillStretchesFromTheStartToTheValue) {
    slider.setValue(0.25f);
    EXPECT_EQ(fill.anchorMin.x, 0.0f);
    EXPECT_EQ(fill.anchorMax.x, 0.25f);
    slider.direction = Slider::Direction::RightToLeft;
    // Setting the direction alone moves nothing; this call works out the anchors again. From the
    // right, 0.25 covers 0.75..1.
    slider.applyToRects();
    EXPECT_EQ(fill.anchorMin.x, 0.75f);
    EXPECT_EQ(fill.anchorMax.x, 1.0f);

    // The layout applies the value before it draws: the fill is a quarter of the bar.
    slider.direction = Slider::Direction::LeftToRight;
    fill.anchorMax = Vec2(1);  // content left it full
    UiDrawList list;
    buildUiDrawList(ui.tw.world(), 800, 480, list);
    // Only the fill has an Image, so the list holds one quad of two triangles. Its right edge is
    // at 100 + 0.25 * 200 = 150.
    ASSERT_EQ(list.vertices.size(), 6u);
    float maxX = 0;
    for (auto& v : list.vertices)
        maxX = std::max(maxX, v.position.x);
    EXPECT_FLOAT_EQ(maxX, 150);
}

TEST_F(SliderTest, AReadOnlyBarIgnoresPresses) {
    // A slider that followed this press would read 0.75, as x 250 is three quarters along the bar.
    ui.tap(test::UiFixture::screen(250, 110));
    EXPECT_EQ(slider.value(), 0.0f);
    EXPECT_TRUE(ui.calls().empty());
}

TEST_F(SliderTest, InteractableSliderFollowsTheFingerAndAPedalSpringsBack) {
    slider.interactable = true;
    slider.resetOnRelease = true;
    ui.input.injectPointerDown(0, test::UiFixture::screen(150, 110));
    ui.tw.frame();
    // (150 - 100) / 200 is 0.25.
    EXPECT_FLOAT_EQ(slider.value(), 0.25f);
    // The pointer is now off the bar in both directions, yet the drag goes on and the value stops
    // at 1.
    ui.input.injectPointerMove(test::UiFixture::screen(400, 300));  // dragged past the end
    ui.tw.frame();
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    ui.input.injectPointerUp(0, test::UiFixture::screen(400, 300));
    ui.tw.frame();
    // The spring back to 0 is a change like any other, so it is reported as the third call.
    EXPECT_FLOAT_EQ(slider.value(), 0.0f);
    EXPECT_EQ(ui.calls(),
              (Calls{"Bar value 0.250000", "Bar value 1.000000", "Bar value 0.000000"}));
}

}  // namespace
}  // namespace sb
