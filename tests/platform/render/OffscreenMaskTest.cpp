// A masked part of the UI as it comes out on screen.
#include <gtest/gtest.h>

#include "OffscreenFrame.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/UiRect.h"

namespace sb {
namespace {

using test::kHeight;
using test::kWidth;
using test::near;

// Draws a turned red picture under a smaller mask and scans the whole frame for red pixels. The
// canvas takes the window's size as its reference, so UI units are pixels, though UI y counts up
// from the bottom and pixel rows count down from the top.
class OffscreenMask : public test::OffscreenFrame {};

TEST_F(OffscreenMask, ATurnedPictureShowsOnlyInsideTheMask) {
    Input::of(tw.world()).setScreenSize(kWidth, kHeight);
    SceneObject& canvasObject = tw.object("Canvas");
    canvasObject.add<Canvas>().referenceResolution = Vec2(kWidth, kHeight);
    // 80 x 60 pixels from (100, 50) to (180, 110) in window pixels, top-left origin.
    SceneObject& mask = tw.object("Mask", &canvasObject);
    mask.add<UiRect>().place(Vec2(0), Vec2(100, kHeight - 110), Vec2(80, 60), Vec2(0));
    mask.add<RectMask>();
    SceneObject& pic = tw.object("Pic", &mask);
    // The picture reaches at least 75 pixels from its centre in any direction and the mask's
    // corners are 50 away, so it covers the mask at any angle and spills over on all sides.
    pic.add<UiRect>().place(Vec2(0.5f), Vec2(0), Vec2(150, 150));
    pic.add<Image>().color = Vec4(1, 0, 0, 1);
    pic.transform().setLocalEulerAngles(Vec3(0, 0, 30));
    render();

    const Vec3 red(1, 0, 0);
    int in = 0, out = 0, gaps = 0;
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            const bool isRed = near(at(x, y), red, 8);
            // A thin band along the mask's edge counts as neither, since rounding may go either
            // way there. The inner part has 78 * 58 = 4524 pixels.
            if (x >= 101 && x <= 178 && y >= 51 && y <= 108) {
                (isRed ? in : gaps)++;
            } else if (isRed && (x < 99 || x > 180 || y < 49 || y > 111)) {
                ++out;
            }
        }
    }
    EXPECT_GT(in, 70 * 50);
    EXPECT_EQ(gaps, 0) << "the mask is filled";
    EXPECT_EQ(out, 0) << "nothing spills past the mask";
}

}  // namespace
}  // namespace sb
