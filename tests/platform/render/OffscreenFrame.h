#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/GameWindow.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "support/TestWorld.h"

namespace sb::test {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 180;

struct Pixel {
    int r, g, b;
};

inline ::testing::AssertionResult near(Pixel p, Vec3 expected, int tolerance = 3) {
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

inline int brightness(Pixel p) {
    return p.r + p.g + p.b;
}

// A small offscreen window, one per test suite (contexts are slow to make), and a world with
// a renderer drawing into it and a main camera at the origin looking along +Z.
class OffscreenFrame : public ::testing::Test {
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
        // CI installs the software GL these frames need, so there a missing context is a
        // fault to see, not a reason to pass quietly.
        const char* ci = std::getenv("CI");
        if (!window_ && ci && std::string(ci) == "true")
            FAIL() << "no offscreen GL context under CI: " << reason_;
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

}  // namespace sb::test
