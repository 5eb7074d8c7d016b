// The windowed frontend: it opens offscreen without a display, drives the World's frames and
// saves screenshots; and it says so plainly when there is no display for a real window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppOptions.h"
#include "app/WindowFrontend.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "stb_image.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

// Takes away every way to a display for the test's lifetime.
class NoDisplay {
  public:
    // Each variable's old value is kept before it is removed, with nullopt for one that was not
    // set, so an unset variable and an empty one stay distinct.
    NoDisplay() {
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"}) {
            const char* v = std::getenv(name);
            // The value is copied into a string because the pointer from getenv need not stay
            // valid once unsetenv has run on the next line.
            saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
            unsetenv(name);
        }
    }
    ~NoDisplay() {
        // A variable that was absent at the start is skipped here and so stays absent, rather than
        // coming back as an empty one.
        for (auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(WindowFrontend, IsWhatTheApplicationOpensForWindowedRuns) {
    ASSERT_TRUE(Frontend::windowed()) << "linked in and registered";
}

TEST(WindowFrontend, RunsFramesOffscreenAndSavesWhatItDrewWithoutPresentingIt) {
    FrontendOptions o;
    o.offscreen = true;
    // With a fixed step the frame time does not depend on the clock, which is what allows the
    // exact comparison in the loop below.
    o.fixedFrameTime = 1.0f / 30;
    std::string error;
    auto frontend = WindowFrontend::open(o, error);
    // A machine without a GL context skips the test rather than failing it, since nothing after
    // this can run without a frontend.
    if (!frontend) GTEST_SKIP() << "no GL context can be had here: " << error;
    EXPECT_EQ(frontend->window().width(), WindowFrontend::kWidth);
    EXPECT_EQ(frontend->window().height(), WindowFrontend::kHeight);

    // Declared after the frontend, so it is destroyed first: the world goes away while the
    // frontend it was attached to still exists.
    test::TestWorld tw;
    frontend->attach(tw.world());
    ASSERT_NE(tw->system<Renderer>(), nullptr);
    EXPECT_EQ(Input::of(tw.world()).screenSize(), Vec2(1280, 720));
    tw.add<Camera>("cam");
    auto& box = tw.add<MeshRenderer>("box");
    // Straight ahead of the camera, so the green box covers the middle of the picture, the one
    // pixel checked at the end.
    box.transform().setPosition(Vec3(0, 0, 3));
    box.setColor(Vec4(0, 1, 0, 1));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(frontend->beginFrame());
        EXPECT_EQ(frontend->frameTime(), 1.0f / 30);
        tw->frame(frontend->frameTime());
        frontend->endFrame();
    }
    EXPECT_EQ(tw->system<Renderer>()->stats().frames, 3);
    EXPECT_EQ(frontend->window().presents(), 0) << "nobody sees an offscreen window";
    // Yet every frame is handed to the driver and waited for before the next: otherwise a
    // software driver queues frames without end (gigabytes within seconds of a level).
    EXPECT_EQ(frontend->window().submits(), 3);

    auto file = std::filesystem::temp_directory_path() / "shiftbot-frontend-shot.png";
    ASSERT_TRUE(frontend->canScreenshot());
    ASSERT_TRUE(frontend->screenshot(file.string(), error)) << error;
    int w = 0, h = 0, n = 0;
    // The final 3 asks for three bytes a pixel whatever the file holds; n receives the file's own
    // channel count and must not be used as the stride.
    unsigned char* png = stbi_load(file.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(png, nullptr);
    // The middle pixel: in a 1280 by 720 picture that is (360 * 1280 + 640) * 3 = byte 1384320.
    // The cast makes the whole product size_t instead of int.
    const unsigned char* c = png + (static_cast<size_t>(h / 2) * w + w / 2) * 3;
    EXPECT_GT(c[1], 240);
    EXPECT_LT(c[0], 15);
    stbi_image_free(png);
    std::filesystem::remove(file);
}

TEST(WindowFrontend, WithoutADisplayTheGameSaysHowToRunHeadlessAndFails) {
    // Must come before the open call, and as the first local it puts the environment back only
    // after everything else here is gone.
    NoDisplay none;
    std::string error;
    auto frontend = WindowFrontend::open(FrontendOptions{}, error);
    if (frontend) GTEST_SKIP() << "a display was found all the same (a console with KMS)";
    // The same words appear in brackets in the message App prints below, so changing this text
    // breaks both checks.
    EXPECT_EQ(error, "there is no display to open it on");

    AppOptions options;
    options.contentDirs = {test::fixture("render")};
    options.scene = "RenderDemo";
    options.saveDir = (std::filesystem::temp_directory_path() / "shiftbot-no-display").string();
    std::ostringstream out, err;
    EXPECT_NE(App::run(options, out, err), 0);
    EXPECT_EQ(err.str(),
              "Cannot open the game window (there is no display to open it on); run the game "
              "without one with --headless, for example: shiftbot --headless --script FILE\n");
    EXPECT_EQ(out.str(), "");
    // Removing a directory that was never created is no error for remove_all, so this holds
    // whether or not the run got as far as making it.
    std::filesystem::remove_all(options.saveDir);
}

}  // namespace
}  // namespace sb
