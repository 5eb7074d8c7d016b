// What is drawn over and beside the 3D scene: the UI's draw list, UI components through the
// UI service, world-space sprites; and screenshots of the result.
#include <gtest/gtest.h>

#include <filesystem>

#include "OffscreenFrame.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "stb_image.h"

namespace sb {
namespace {

using test::kHeight;
using test::kWidth;
using test::near;
using test::Pixel;

// Draws UI lists, text and sprites into a small offscreen window and reads single pixels back to
// check place, colour and order. Each test sets up its objects, calls render() and then samples
// the pixels which that call copied; a change shows only after another render(). Window pixels
// count from the top left, while the world and UI layout have y pointing up.
class OffscreenOverlay : public test::OffscreenFrame {};

TEST_F(OffscreenOverlay, UiIsDrawnOnTopInWindowPixels) {
    // The cube is stretched to fill the view, so a pixel outside the UI rectangles must be red.
    put(PrimitiveMesh::Cube, Vec3(0, 0, 10), Vec4(1, 0, 0, 1))
        .transform()
        .setLocalScale(Vec3(30, 30, 1));
    UiImageData image;
    image.width = 2;
    image.height = 1;
    image.rgba = {0, 255, 0, 255, 255, 255, 0, 255};  // green, yellow
    UiImageData broken;  // claims more pixels than it has: drawn as flat colour
    broken.width = 64;
    broken.height = 64;
    // 64 * 64 pixels would need 16384 bytes and there are 16, so uploading by the stated size
    // would read past the end of the buffer.
    broken.rgba.resize(16, 0);

    UiDrawList ui;
    auto rect = [&](const UiImageData* img, Vec2 a, Vec2 b, Vec4 color) {
        // Two triangles share the diagonal from a to b, six vertices in all. The start index is
        // taken before they are added, so that the command covers just this rectangle.
        auto first = static_cast<uint32_t>(ui.vertices.size());
        UiVertex v[4] = {{a, {0, 0}, color},
                         {{b.x, a.y}, {1, 0}, color},
                         {b, {1, 1}, color},
                         {{a.x, b.y}, {0, 1}, color}};
        for (int i : {0, 1, 2, 0, 2, 3})
            ui.vertices.push_back(v[i]);
        ui.commands.push_back({img, first, 6});
    };
    rect(nullptr, {10, 10}, {50, 30}, {0, 0, 1, 1});       // flat blue, top-left
    rect(&image, {100, 100}, {140, 120}, {1, 1, 1, 1});    // textured
    rect(nullptr, {200, 10}, {240, 30}, {1, 1, 1, 0.5f});  // half-transparent white
    rect(&broken, {260, 100}, {300, 120}, {0, 1, 1, 1});
    // The renderer gets a pointer to the list, and the list points to the images, so all of them
    // must live until the last render() of this test.
    renderer_->setUiSource([&] { return &ui; });
    render();
    EXPECT_TRUE(near(at(30, 20), Vec3(0, 0, 1)));
    EXPECT_TRUE(near(at(5, 5), Vec3(1, 0, 0))) << "outside the rectangle the scene shows";
    // Sampled near the left and right ends of the 40 pixel wide rectangle, away from the middle
    // where green and yellow meet.
    EXPECT_TRUE(near(at(105, 110), Vec3(0, 1, 0), 8));
    EXPECT_TRUE(near(at(135, 110), Vec3(1, 1, 0), 8));
    // Half white over red: red stays 1, green and blue become 0.5.
    EXPECT_TRUE(near(at(220, 20), Vec3(1, 0.5f, 0.5f), 4));
    EXPECT_TRUE(near(at(280, 110), Vec3(0, 1, 1)));

    // New pixels under a new version replace the old picture.
    image.rgba = {255, 0, 255, 255, 255, 0, 255, 255};
    ++image.version;
    render();
    // Both new pixels are magenta, so the middle can be sampled here without a blend of two
    // colours.
    EXPECT_TRUE(near(at(120, 110), Vec3(1, 0, 1)));
}

TEST_F(OffscreenOverlay, ATextDrawsInsideItsRectangle) {
    Input::of(tw.world()).setScreenSize(kWidth, kHeight);  // as the window reports it
    SceneObject& canvasObject = tw.object("Canvas");
    Canvas& canvas = canvasObject.add<Canvas>();
    canvas.referenceResolution = Vec2(kWidth, kHeight);  // one reference pixel a pixel
    SceneObject& label = tw.object("Label", &canvasObject);
    label.add<UiRect>().place(Vec2(0), Vec2(40, 30), Vec2(200, 50), Vec2(0));
    Text& text = label.add<Text>();
    text.text = "Shiftbot 0/5";
    text.fontSize = 30;
    text.color = Vec4(1, 1, 0, 1);
    render();

    auto corners = UiSystem::of(tw.world()).screenCorners(tw.world(), label);
    ASSERT_TRUE(corners);
    // Taking the minimum and maximum of two opposite corners gives the rectangle whichever corner
    // comes first. The label's lower edge, 30 above the bottom, is the larger y here: 180 - 30 =
    // 150.
    Vec2 lo = glm::min((*corners)[0], (*corners)[2]), hi = glm::max((*corners)[0], (*corners)[2]);
    EXPECT_NEAR(lo.x, 40, 1);
    EXPECT_NEAR(hi.y, kHeight - 30, 1);
    const Vec3 sky(camera_->clearColor);
    int inside = 0, outside = 0;
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            // The label is the only thing drawn, so a pixel that differs from the clear colour
            // belongs to a glyph. One pixel of slack at the edges allows for rounding.
            if (near(at(x, y), sky, 2)) continue;
            bool in = x >= lo.x - 1 && x <= hi.x + 1 && y >= lo.y - 1 && y <= hi.y + 1;
            (in ? inside : outside)++;
        }
    }
    EXPECT_GT(inside, 200) << "the glyphs show";
    EXPECT_EQ(outside, 0) << "nothing is drawn outside the label's rectangle";
    EXPECT_GE(renderer_->stats().drawCalls, 1);
}

TEST_F(OffscreenOverlay, SpritesStandInTheWorldTheRightWayUp) {
    // Top row red, green; bottom row blue, white.
    std::string error;
    auto picture = Sprite::fromPixels(
        2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}, error);
    ASSERT_TRUE(picture) << error;
    auto& s = tw.add<SpriteRenderer>("logo");
    s.sprite.ptr = picture;
    s.pixelsPerUnit = 1;  // 2 x 2 units
    s.transform().setPosition(Vec3(0, 0, 4));
    render();
    Vec2 screen(static_cast<float>(w_), static_cast<float>(h_));
    // Goes through the camera's own projection, so the test names points in the world and needs no
    // pixel positions worked out by hand.
    auto sample = [&](Vec3 world) {
        Vec3 p = camera_->worldToScreenPoint(world, screen);
        return at(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    // Sampled near the corners, where bilinear filtering leaves the texel's own colour.
    EXPECT_TRUE(near(sample(Vec3(-0.9f, 0.9f, 4)), Vec3(1, 0, 0), 40));
    EXPECT_TRUE(near(sample(Vec3(0.9f, 0.9f, 4)), Vec3(0, 1, 0), 40));
    EXPECT_TRUE(near(sample(Vec3(-0.9f, -0.9f, 4)), Vec3(0, 0, 1), 40));

    s.flipX = true;
    render();
    EXPECT_TRUE(near(sample(Vec3(-0.9f, 0.9f, 4)), Vec3(0, 1, 0), 40));

    // An opaque box in front hides it; the sprite does not hide the box.
    put(PrimitiveMesh::Cube, Vec3(0, 0, 2), Vec4(1, 0, 1, 1)).transform().setLocalScale(Vec3(0.5f));
    render();
    EXPECT_TRUE(near(centre(), Vec3(1, 0, 1)));
    // One call for the box and one for the sprite.
    EXPECT_EQ(renderer_->stats().drawCalls, 2);
}

TEST_F(OffscreenOverlay, ScreenshotsAreThePngOfTheLastFrame) {
    put(PrimitiveMesh::Cube, Vec3(0, 0, 3), Vec4(1, 0, 0, 1));
    render();
    auto dir = std::filesystem::temp_directory_path() / "shiftbot-render-test";
    std::filesystem::create_directories(dir);
    std::string path = (dir / "shot.png").string();
    std::string error;
    ASSERT_TRUE(window_->screenshot(path, error)) << error;

    int w = 0, h = 0, channels = 0;
    // Asking for 3 channels fixes the layout at three bytes a pixel whatever the file holds, which
    // the index arithmetic below relies on.
    unsigned char* png = stbi_load(path.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    const unsigned char* c = png + (static_cast<size_t>(h / 2) * w + w / 2) * 3;
    EXPECT_TRUE(near({c[0], c[1], c[2]}, Vec3(1, 0, 0)));
    const unsigned char* corner = png;
    EXPECT_TRUE(near({corner[0], corner[1], corner[2]}, Vec3(camera_->clearColor)));
    stbi_image_free(png);

    // The folder does not exist, so writing must fail, name the path in the error and leave no
    // file behind.
    std::string missing = (dir / "no-such-dir" / "shot.png").string();
    EXPECT_FALSE(window_->screenshot(missing, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(missing));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sb
