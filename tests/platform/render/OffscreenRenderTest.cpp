// Real frames from the GL renderer, drawn without a display through SDL's offscreen driver
// and read back: what ends up at given pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/render/Camera.h"
#include "platform/render/Environment.h"
#include "platform/render/GameWindow.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderDevice.h"
#include "platform/render/Renderer.h"
#include "stb_image.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

struct Pixel {
    int r, g, b;
};

::testing::AssertionResult near(Pixel p, Vec3 expected, int tolerance = 3) {
    int e[3] = {static_cast<int>(expected.x * 255 + 0.5f),
                static_cast<int>(expected.y * 255 + 0.5f),
                static_cast<int>(expected.z * 255 + 0.5f)};
    int got[3] = {p.r, p.g, p.b};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(got[i] - e[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "pixel (" << p.r << ", " << p.g << ", " << p.b << "), expected (" << e[0]
                   << ", " << e[1] << ", " << e[2] << ")";
    }
    return ::testing::AssertionSuccess();
}

int brightness(Pixel p) {
    return p.r + p.g + p.b;
}

// One offscreen window for the whole suite: contexts are slow to make.
class Offscreen : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        WindowOptions o;
        o.offscreen = true;
        o.width = kWidth;
        o.height = kHeight;
        window_ = GameWindow::open(o, reason_).release();
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no GL context can be had here: " << reason_;
        window_->device().resize(kWidth, kHeight);
        renderer_ = &tw->addSystem<Renderer>(window_->device());
        camera_ = &tw.add<Camera>("Main Camera");
        camera_->object().setTag("MainCamera");
    }

    MeshRenderer& put(PrimitiveMesh mesh, Vec3 position, Vec4 color) {
        auto& r = tw.add<MeshRenderer>(primitiveMeshName(mesh));
        r.mesh = mesh;
        r.transform().setPosition(position);
        r.setColor(color);
        return r;
    }
    void render() {
        tw.frame();
        ASSERT_TRUE(window_->device().readPixels(pixels_, w_, h_));
        ASSERT_EQ(w_, window_->device().width());
    }
    Pixel at(int x, int y) const {
        const uint8_t* p = &pixels_[(static_cast<size_t>(y) * w_ + x) * 3];
        return {p[0], p[1], p[2]};
    }
    Pixel centre() const { return at(w_ / 2, h_ / 2); }

    static inline GameWindow* window_ = nullptr;
    static inline std::string reason_;
    test::TestWorld tw;
    Renderer* renderer_ = nullptr;
    Camera* camera_ = nullptr;
    std::vector<uint8_t> pixels_;
    int w_ = 0, h_ = 0;
};

TEST_F(Offscreen, ARedCubeAheadFillsTheCentreAndTheSkyTheCorners) {
    put(PrimitiveMesh::Cube, Vec3(0, 0, 3), Vec4(1, 0, 0, 1));
    render();
    EXPECT_TRUE(near(centre(), Vec3(1, 0, 0)));
    Vec3 sky(camera_->clearColor);
    EXPECT_TRUE(near(at(0, 0), sky));
    EXPECT_TRUE(near(at(w_ - 1, h_ - 1), sky));
    EXPECT_EQ(renderer_->stats().drawCalls, 1);
}

TEST_F(Offscreen, TheCameraPoseDecidesWhatIsSeen) {
    put(PrimitiveMesh::Cube, Vec3(0, 0, 3), Vec4(1, 0, 0, 1));
    put(PrimitiveMesh::Cube, Vec3(3, 0, 0), Vec4(0, 0, 1, 1));
    camera_->transform().setEulerAngles(Vec3(0, 90, 0));  // turn to face +X
    render();
    EXPECT_TRUE(near(centre(), Vec3(0, 0, 1)));

    // Up in the world is up on the screen.
    camera_->transform().setEulerAngles(Vec3(0, 0, 0));
    camera_->transform().setPosition(Vec3(0, -0.9f, 0));
    render();
    EXPECT_TRUE(near(at(w_ / 2, h_ / 4), Vec3(1, 0, 0)));
    EXPECT_TRUE(near(at(w_ / 2, h_ * 7 / 8), Vec3(camera_->clearColor)));
}

TEST_F(Offscreen, TheSideFacingTheLightIsBrighter) {
    put(PrimitiveMesh::Sphere, Vec3(0, 0, 2), Vec4(1, 1, 1, 1));
    auto& sun = tw.add<Light>("sun");
    sun.transform().setEulerAngles(Vec3(0, 90, 0));  // travelling +X: lights the left side
    sun.ambientColor = Vec3(0.2f);
    render();
    Pixel left = at(w_ / 2 - h_ / 8, h_ / 2), right = at(w_ / 2 + h_ / 8, h_ / 2);
    EXPECT_GT(brightness(left), brightness(right) + 150);
    EXPECT_TRUE(near(right, Vec3(0.2f), 4)) << "the dark side gets the ambient light only";
}

TEST_F(Offscreen, MirroredObjectsKeepTheirVisibleSideAndLighting) {
    auto& plain = put(PrimitiveMesh::Cube, Vec3(-1, 0, 4), Vec4(1, 1, 1, 1));
    auto& mirrored = put(PrimitiveMesh::Cube, Vec3(1, 0, 4), Vec4(1, 1, 1, 1));
    plain.transform().setEulerAngles(Vec3(0, 30, 0));
    mirrored.transform().setEulerAngles(Vec3(0, 30, 0));
    mirrored.transform().setLocalScale(Vec3(-1, 1, 1));
    auto& sun = tw.add<Light>("sun");
    sun.transform().setEulerAngles(Vec3(20, 10, 0));
    sun.ambientColor = Vec3(0.1f);
    render();
    Vec2 screen(static_cast<float>(w_), static_cast<float>(h_));
    Vec3 pa = camera_->worldToScreenPoint(Vec3(-1, 0, 4), screen);
    Vec3 pb = camera_->worldToScreenPoint(Vec3(1, 0, 4), screen);
    Pixel a = at(static_cast<int>(pa.x), static_cast<int>(pa.y));
    Pixel b = at(static_cast<int>(pb.x), static_cast<int>(pb.y));
    EXPECT_GT(brightness(b), 100) << "the mirrored cube must not be culled inside out";
    EXPECT_NEAR(brightness(a), brightness(b), 12) << "a mirror keeps normals pointing out";
}

TEST_F(Offscreen, FogFadesDistantSurfacesIntoTheFogColour) {
    put(PrimitiveMesh::Cube, Vec3(1.3f, 0, 3), Vec4(1, 1, 1, 1));
    put(PrimitiveMesh::Cube, Vec3(-30, 0, 60), Vec4(1, 1, 1, 1))
        .transform()
        .setLocalScale(Vec3(20));
    auto& env = tw.add<Environment>("env");
    env.fog = true;
    env.fogColor = Vec3(0, 1, 0);
    env.fogStart = 10;
    env.fogEnd = 20;
    render();
    EXPECT_TRUE(near(at(w_ * 3 / 4, h_ / 2), Vec3(1, 1, 1))) << "near: untouched";
    EXPECT_TRUE(near(at(w_ / 8, h_ / 2), Vec3(0, 1, 0))) << "beyond the end: all fog";
}

TEST_F(Offscreen, TheSkyRunsFromZenithThroughHorizonToGround) {
    auto& env = tw.add<Environment>("env");
    env.skyTopColor = Vec3(0, 0, 1);
    env.skyHorizonColor = Vec3(1, 1, 1);
    env.groundColor = Vec3(0.2f, 0.1f, 0);
    camera_->transform().setEulerAngles(Vec3(-60, 0, 0));  // look up
    render();
    Pixel top = at(w_ / 2, 0);
    EXPECT_GT(top.b, top.r + 60) << "looking up shows the zenith colour";
    camera_->transform().setEulerAngles(Vec3(0, 0, 0));
    render();
    EXPECT_TRUE(near(at(w_ / 2, h_ / 2), Vec3(1, 1, 1), 6)) << "straight ahead: horizon";
    EXPECT_TRUE(near(at(w_ / 2, h_ - 1), Vec3(0.2f, 0.1f, 0), 6)) << "below: ground";
    EXPECT_EQ(renderer_->stats().drawCalls, 1) << "the gradient is one full-screen pass";
}

TEST_F(Offscreen, TransparentSurfacesBlendOverWhatIsBehind) {
    put(PrimitiveMesh::Cube, Vec3(0, 0, 6), Vec4(0, 0, 1, 1)).transform().setLocalScale(Vec3(4));
    put(PrimitiveMesh::Cube, Vec3(0, 0, 2), Vec4(1, 0, 0, 0.5f));
    render();
    EXPECT_TRUE(near(centre(), Vec3(0.5f, 0, 0.5f), 4));
}

TEST_F(Offscreen, UiIsDrawnOnTopInWindowPixels) {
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
    broken.rgba.resize(16, 0);

    UiDrawList ui;
    auto rect = [&](const UiImageData* img, Vec2 a, Vec2 b, Vec4 color) {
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
    renderer_->setUiSource([&] { return &ui; });
    render();
    EXPECT_TRUE(near(at(30, 20), Vec3(0, 0, 1)));
    EXPECT_TRUE(near(at(5, 5), Vec3(1, 0, 0))) << "outside the rectangle the scene shows";
    EXPECT_TRUE(near(at(105, 110), Vec3(0, 1, 0), 8));
    EXPECT_TRUE(near(at(135, 110), Vec3(1, 1, 0), 8));
    EXPECT_TRUE(near(at(220, 20), Vec3(1, 0.5f, 0.5f), 4));
    EXPECT_TRUE(near(at(280, 110), Vec3(0, 1, 1)));

    // New pixels under a new version replace the old picture.
    image.rgba = {255, 0, 255, 255, 255, 0, 255, 255};
    ++image.version;
    render();
    EXPECT_TRUE(near(at(120, 110), Vec3(1, 0, 1)));
}

TEST_F(Offscreen, DrawCallsMatchTheHeadlessCount) {
    for (int i = 0; i < 50; ++i) {
        put(static_cast<PrimitiveMesh>(i % 4), Vec3(i % 10 - 5, i / 10 - 2, 12),
            Vec4(i / 50.0f, 0.5f, 1, i % 7 == 0 ? 0.5f : 1));
    }
    tw.add<Environment>("env");
    UiDrawList ui;
    ui.vertices.resize(9);
    ui.commands = {{nullptr, 0, 3}, {nullptr, 6, 3}};
    renderer_->setUiSource([&] { return &ui; });
    render();
    NullRenderDevice null(kWidth, kHeight);
    EXPECT_EQ(renderer_->stats().drawCalls, null.drawFrame(renderer_->queue(), &ui));
    EXPECT_EQ(renderer_->stats().drawCalls, 1 + 8 + 2);  // sky, 4 meshes x (opaque, blended), UI
}

TEST_F(Offscreen, FollowsTheWindowSize) {
    put(PrimitiveMesh::Cube, Vec3(0, 0, 3), Vec4(1, 0, 0, 1));
    ASSERT_TRUE(window_->device().resize(101, 57));
    render();
    EXPECT_EQ(w_, 101);
    EXPECT_EQ(h_, 57);
    EXPECT_TRUE(near(centre(), Vec3(1, 0, 0)));
}

TEST_F(Offscreen, ScreenshotsAreThePngOfTheLastFrame) {
    put(PrimitiveMesh::Cube, Vec3(0, 0, 3), Vec4(1, 0, 0, 1));
    render();
    auto dir = std::filesystem::temp_directory_path() / "shiftbot-render-test";
    std::filesystem::create_directories(dir);
    std::string path = (dir / "shot.png").string();
    std::string error;
    ASSERT_TRUE(window_->screenshot(path, error)) << error;

    int w = 0, h = 0, channels = 0;
    unsigned char* png = stbi_load(path.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    const unsigned char* c = png + (static_cast<size_t>(h / 2) * w + w / 2) * 3;
    EXPECT_TRUE(near({c[0], c[1], c[2]}, Vec3(1, 0, 0)));
    const unsigned char* corner = png;
    EXPECT_TRUE(near({corner[0], corner[1], corner[2]}, Vec3(camera_->clearColor)));
    stbi_image_free(png);

    std::string missing = (dir / "no-such-dir" / "shot.png").string();
    EXPECT_FALSE(window_->screenshot(missing, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(missing));
    std::filesystem::remove_all(dir);
}

TEST(OffscreenEs, TheShadersBuildAndDrawUnderOpenGlEs3) {
    WindowOptions o;
    o.offscreen = true;
    o.width = 64;
    o.height = 64;
    std::string desktopError;
    if (!GameWindow::open(o, desktopError)) GTEST_SKIP() << "no GL context: " << desktopError;
    o.gles = true;
    std::string error;
    auto window = GameWindow::open(o, error);
    ASSERT_NE(window, nullptr) << error;
    test::TestWorld tw;
    tw->addSystem<Renderer>(window->device());
    tw.add<Camera>("cam");
    tw.add<Environment>("env");
    tw.add<MeshRenderer>("box").transform().setPosition(Vec3(0, 0, 3));
    tw.add<Light>("sun");
    tw.frame();
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(window->device().readPixels(rgb, w, h));
    const uint8_t* c = &rgb[(static_cast<size_t>(h / 2) * w + w / 2) * 3];
    EXPECT_GT(c[0] + c[1] + c[2], 200) << "the white cube is drawn";
}

}  // namespace
}  // namespace sb
