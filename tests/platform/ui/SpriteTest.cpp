/*
 * Follows a picture from PNG bytes to pixels, from a file to a shared asset, and from a sprite to
 * its size in the world. The PNG files are encoded in memory by a helper, so the tests can damage
 * them in known ways. Bad input has to give a null result, and the decoding and loading tests also
 * look for a reason in the error text.
 */
#include <stb_image_write.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Assets.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteRenderer.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

// Encodes tightly packed RGBA rows, w * 4 bytes each, so rgba must hold w * h * 4 bytes.
std::vector<uint8_t> encodePng(int w, int h, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    // The C callback cannot capture anything, so the output vector travels through the context
    // pointer. Each call appends, so the result does not depend on how many pieces arrive.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* v = static_cast<std::vector<uint8_t>*>(ctx);
            v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

TEST(SpriteDecoding, PngPixelsComeThroughRowsTopToBottom) {
    std::vector<uint8_t> rgba = {255, 0, 0,   255, 0, 255, 0, 128,  // top row: red, half green
                                 0,   0, 255, 255, 0, 0,   0, 0};   // bottom: blue, clear
    std::string error;
    auto s = Sprite::decodePng(encodePng(2, 2, rgba), error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->width(), 2);
    EXPECT_EQ(s->height(), 2);
    // The bytes come back unchanged: the half-transparent green keeps its 255 and is not
    // multiplied by its alpha.
    EXPECT_EQ(s->image().rgba, rgba);
    EXPECT_EQ(s->pixel(0, 0), Vec4(1, 0, 0, 1));
    // Row 0 is the top, so y = 1 reads the blue pixel of the second row.
    EXPECT_EQ(s->pixel(0, 1), Vec4(0, 0, 1, 1));
    EXPECT_EQ(s->pixel(2, 0), Vec4(0)) << "outside: transparent";
    EXPECT_EQ(s->pixel(-1, -1), Vec4(0));
}

TEST(SpriteDecoding, BadInputIsRefusedWithAReason) {
    std::string error;
    EXPECT_EQ(Sprite::decodePng({}, error), nullptr);
    EXPECT_FALSE(error.empty());

    const std::vector<uint8_t> junk(100, 0x5A);
    // Emptied before each attempt, so that a text left by the previous failure cannot satisfy the
    // next check.
    error.clear();
    EXPECT_EQ(Sprite::decodePng(junk, error), nullptr);
    EXPECT_NE(error.find("not a picture"), std::string::npos) << error;

    // A PNG that claims to be 100000 pixels wide is refused before anything is allocated.
    std::vector<uint8_t> png = encodePng(1, 1, {1, 2, 3, 4});
    ASSERT_GT(png.size(), 24u);
    // The width follows the 8-byte signature, the 4-byte chunk length and the 4-byte chunk type,
    // so it starts at byte 16. 0x000186A0 is 100000.
    png[16] = 0x00;
    png[17] = 0x01;
    png[18] = 0x86;
    png[19] = 0xA0;  // IHDR width, big-endian
    error.clear();
    EXPECT_EQ(Sprite::decodePng(png, error), nullptr);
    EXPECT_FALSE(error.empty());

    // Cut off in the middle of its data.
    std::vector<uint8_t> cut = encodePng(16, 16, std::vector<uint8_t>(16 * 16 * 4, 200));
    cut.resize(cut.size() / 2);
    error.clear();
    EXPECT_EQ(Sprite::decodePng(cut, error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(SpriteDecoding, FromPixelsChecksItsSizes) {
    std::string error;
    EXPECT_TRUE(Sprite::fromPixels(1, 1, {0, 0, 0, 0}, error));
    // Two pixels need 8 bytes and only 4 are given.
    EXPECT_FALSE(Sprite::fromPixels(2, 1, {0, 0, 0, 0}, error));
    // The empty pixel list does match a width of 0, so the side itself has to be refused.
    EXPECT_FALSE(Sprite::fromPixels(0, 1, {}, error));
    EXPECT_FALSE(Sprite::fromPixels(-3, 1, {}, error));
    EXPECT_FALSE(Sprite::fromPixels(Sprite::kMaxSide + 1, 1, {}, error));
}

TEST(SpriteDecoding, EachPictureHasAVersionOfItsOwn) {
    std::string error;
    auto a = Sprite::fromPixels(1, 1, {0, 0, 0, 0}, error);
    auto b = Sprite::fromPixels(1, 1, {0, 0, 0, 0}, error);
    // The two pictures have equal pixels, so the version cannot be derived from the content alone.
    EXPECT_NE(a->image().version, b->image().version);
}

TEST(SpriteAssets, LoadThroughTheContentFolderOnceAndShared) {
    const auto dir = std::filesystem::temp_directory_path() / "sb_sprite_assets";
    std::filesystem::create_directories(dir / "sprites");
    {
        auto png = encodePng(3, 2, std::vector<uint8_t>(3 * 2 * 4, 90));
        // The stream is a temporary that closes at the end of the statement, so the whole file is
        // on disk before it is loaded.
        std::ofstream(dir / "sprites" / "dot.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
        std::ofstream(dir / "sprites" / "broken.png") << "not a png";
    }
    const auto before = Assets::contentRoot();
    Assets::setContentRoot(dir);
    std::string error;
    auto a = Assets::load<Sprite>("sprites/dot.png", error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->width(), 3);
    // The pointers are compared, not the pixels: a second load has to return the object that is
    // already held.
    EXPECT_EQ(Assets::load<Sprite>("sprites/dot.png", error), a);
    EXPECT_FALSE(Assets::load<Sprite>("sprites/broken.png", error));
    EXPECT_NE(error.find("broken.png"), std::string::npos) << error;
    EXPECT_FALSE(Assets::load<Sprite>("sprites/missing.png", error));
    // The earlier root goes back before the folder is deleted, so the asset system does not point
    // at a missing folder.
    Assets::setContentRoot(before);
    std::filesystem::remove_all(dir);
}

TEST(SpriteBounds, QuadSizeFollowsPixelsPerUnitScaleAndRotation) {
    test::TestWorld tw;
    SpriteRenderer& r = tw.add<SpriteRenderer>("Background");
    EXPECT_EQ(r.bounds().size, Vec3(0)) << "no sprite: nothing to bound";

    std::string error;
    // Set directly, without the asset system. The pixels are all clear, so the size comes from the
    // picture's sides: 200 x 100 pixels at the default 100 per unit make 2 x 1 units.
    r.sprite.ptr = Sprite::fromPixels(200, 100, std::vector<uint8_t>(200 * 100 * 4), error);
    r.transform().setPosition(Vec3(5, 6, 7));
    Bounds b = r.bounds();
    EXPECT_EQ(b.center, Vec3(5, 6, 7));
    EXPECT_FLOAT_EQ(b.size.x, 2);
    EXPECT_FLOAT_EQ(b.size.y, 1);
    EXPECT_FLOAT_EQ(b.size.z, 0);

    r.transform().setLocalScale(Vec3(3, 2, 1));
    b = r.bounds();
    EXPECT_FLOAT_EQ(b.size.x, 6);
    EXPECT_FLOAT_EQ(b.size.y, 2);
    // The box grows about its centre: 5 - 6 / 2 = 2.
    EXPECT_EQ(b.min().x, 2);

    // The scale is reset first, so that the turn alone explains the result: 2 x 1 on its side is 1
    // x 2. The comparison allows a small error because a rotation by 90 degrees is not exact in
    // floats.
    r.transform().setLocalScale(Vec3(1));
    r.transform().setLocalEulerAngles(Vec3(0, 0, 90));
    b = r.bounds();
    EXPECT_NEAR(b.size.x, 1, 1e-5);
    EXPECT_NEAR(b.size.y, 2, 1e-5);

    r.pixelsPerUnit = 0;  // nonsense: no size rather than infinities
    EXPECT_EQ(r.localSize(), Vec2(0));
}

}  // namespace
}  // namespace sb
