/*
 * Loads pictures by name through the asset system and measures their pixels. Mean alpha shows
 * whether anything was drawn, and colour samples show whether an icon can be tinted. The fixture
 * swaps in the test content roots before each test and puts the earlier root back afterwards, so
 * load() has to be called from inside a test body.
 */
#include <gtest/gtest.h>

#include "platform/core/Assets.h"
#include "platform/ui/Sprite.h"
#include "support/TestWorld.h"

// The sprites the build draws (tools/sprites) are in the content folder and load as sprites.
namespace sb {
namespace {

class GeneratedSprites : public ::testing::Test {
  protected:
    // Read while the fixture is constructed, which gtest does before SetUp(), so it holds the root
    // from before the swap.
    std::filesystem::path before = Assets::contentRoot();
    void SetUp() override { Assets::setContentRoots(test::contentRoots()); }
    void TearDown() override { Assets::setContentRoot(before); }

    std::shared_ptr<Sprite> load(const std::string& name) {
        std::string error;
        auto s = Assets::load<Sprite>("sprites/" + name + ".png", error);
        EXPECT_TRUE(s) << name << ": " << error;
        return s;
    }
    // Mean alpha, from 0 for fully clear to 1 for fully opaque: a 10 x 10 picture with 2 opaque
    // pixels gives 0.02.
    static float coverage(const Sprite& s) {
        double sum = 0;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                sum += s.pixel(x, y).w;
        return static_cast<float>(sum / (double(s.width()) * s.height()));
    }
};

TEST_F(GeneratedSprites, EveryPictureTheContentNeedsIsThereAndDrawn) {
    const char* names[] = {
        "weapon_rocket",
        "weapon_missile",
        "weapon_minigun",
        "weapon_cannon",
        "arrow_up",
        "arrow_down",
        "arrow_left",
        "arrow_right",
        "lock",
        "joystick_base",
        "joystick_knob",
        "button",
        "button_round",
        "panel",
        "health_back",
        "health_fill",
        "bar_back",
        "bar_fill",
        "radial_ring",
        "icon_fire",
        "icon_pause",
        "icon_play",
        "icon_robot",
        "icon_car",
        "icon_bike",
        "icon_helicopter",
        "icon_plane",
        "crosshair_lockon",
        "crosshair_locked",
        "needle",
        "tachometer",
        "background",
        "logo_studio",
        "logo_game",
        "white",
    };
    for (const char* name : names) {
        auto s = load(name);
        // load() has already recorded the failure, so the loop goes on and one run reports every
        // missing picture.
        if (!s) continue;
        const float c = coverage(*s);
        EXPECT_GT(c, 0.02f) << name << " is empty";
        EXPECT_GT(s->width(), 0);
    }
}

TEST_F(GeneratedSprites, IconsAreWhiteOnClearSoTheUiCanTintThem) {
    for (const char* name : {"icon_pause", "icon_robot", "arrow_left", "radial_ring"}) {
        auto s = load(name);
        if (!s) continue;
        EXPECT_EQ(s->pixel(0, 0).w, 0.0f) << name << ": the corner is clear";
        EXPECT_LT(coverage(*s), 0.9f) << name;
        int coloured = 0;
        for (int y = 0; y < s->height(); ++y) {
            for (int x = 0; x < s->width(); ++x) {
                const Vec4 p = s->pixel(x, y);
                // Nearly clear pixels are skipped, as their colour hardly shows. With 8-bit
                // channels scaled to 0..1, a channel of 250 (0.9804) passes and 249 (0.9765) does
                // not.
                if (p.w > 0.1f && (p.x < 0.98f || p.y < 0.98f || p.z < 0.98f)) ++coloured;
            }
        }
        EXPECT_EQ(coloured, 0) << name << " has pixels that are not white";
    }
    auto bg = load("background");
    ASSERT_TRUE(bg);
    EXPECT_FLOAT_EQ(coverage(*bg), 1.0f) << "a background covers the screen";
}

}  // namespace
}  // namespace sb
