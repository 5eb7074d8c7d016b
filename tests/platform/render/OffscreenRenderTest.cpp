// Real frames from the GL renderer, drawn without a display through SDL's offscreen driver
// and read back: what ends up at given pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "OffscreenFrame.h"
#include "platform/render/Environment.h"
#include "platform/render/Light.h"
#include "platform/render/NullRenderDevice.h"

namespace sb {
namespace {

using test::brightness;
using test::kHeight;
using test::kWidth;
using test::near;
using test::Pixel;

// Draws small scenes through the GL renderer and checks the pixels that come back. A test places
// meshes with put() and components through tw, calls render(), and then reads at(), centre(),
// pixels_ or the renderer's stats; these tell of the latest frame, so a change to the scene shows
// only after another render(). The later tests draw one scene twice with a device shortcut
// switched off and on, and compare the two frames byte by byte. The OpenGL ES test stands apart
// from the fixture and builds its own window and world.
class OffscreenScene : public test::OffscreenFrame {};

TEST_F(OffscreenScene, ARedCubeAheadFillsTheCentreAndTheSkyTheCorners) {
    put(PrimitiveMesh::Cube, Vec3(0, 0, 3), Vec4(1, 0, 0, 1));
    render();
    // The scene has no Light, so the cube is expected in its plain material colour, with no
    // shading.
    EXPECT_TRUE(near(centre(), Vec3(1, 0, 0)));
    Vec3 sky(camera_->clearColor);
    EXPECT_TRUE(near(at(0, 0), sky));
    EXPECT_TRUE(near(at(w_ - 1, h_ - 1), sky));
    // Without an Environment there is no sky pass: the corners show the camera's clear colour, and
    // the one draw call is the cube.
    EXPECT_EQ(renderer_->stats().drawCalls, 1);
}

TEST_F(OffscreenScene, TheCameraPoseDecidesWhatIsSeen) {
    put(PrimitiveMesh::Cube, Vec3(0, 0, 3), Vec4(1, 0, 0, 1));
    put(PrimitiveMesh::Cube, Vec3(3, 0, 0), Vec4(0, 0, 1, 1));
    camera_->transform().setEulerAngles(Vec3(0, 90, 0));  // turn to face +X
    render();
    EXPECT_TRUE(near(centre(), Vec3(0, 0, 1)));

    // Up in the world is up on the screen.
    camera_->transform().setEulerAngles(Vec3(0, 0, 0));
    // Seen from y -0.9 the cube's front face spans 0.4 to 1.4 above eye level at depth 2.5, so it
    // lies wholly in the upper half. Row 0 is the top of the picture, which is why h_ / 4 must be
    // red and h_ * 7 / 8 clear.
    camera_->transform().setPosition(Vec3(0, -0.9f, 0));
    render();
    EXPECT_TRUE(near(at(w_ / 2, h_ / 4), Vec3(1, 0, 0)));
    EXPECT_TRUE(near(at(w_ / 2, h_ * 7 / 8), Vec3(camera_->clearColor)));
}

TEST_F(OffscreenScene, TheSideFacingTheLightIsBrighter) {
    put(PrimitiveMesh::Sphere, Vec3(0, 0, 2), Vec4(1, 1, 1, 1));
    auto& sun = tw.add<Light>("sun");
    sun.transform().setEulerAngles(Vec3(0, 90, 0));  // travelling +X: lights the left side
    sun.ambientColor = Vec3(0.2f);
    render();
    // Both samples sit the same distance from the middle, so they meet the sphere at mirrored
    // normals and differ only in how they face the light.
    Pixel left = at(w_ / 2 - h_ / 8, h_ / 2), right = at(w_ / 2 + h_ / 8, h_ / 2);
    EXPECT_GT(brightness(left), brightness(right) + 150);
    // Normals right of the middle lean towards +X, the way the light travels, so it adds nothing
    // there. Ambient 0.2 on white is 51 in bytes.
    EXPECT_TRUE(near(right, Vec3(0.2f), 4)) << "the dark side gets the ambient light only";
}

TEST_F(OffscreenScene, MirroredObjectsKeepTheirVisibleSideAndLighting) {
    auto& plain = put(PrimitiveMesh::Cube, Vec3(-1, 0, 4), Vec4(1, 1, 1, 1));
    auto& mirrored = put(PrimitiveMesh::Cube, Vec3(1, 0, 4), Vec4(1, 1, 1, 1));
    plain.transform().setEulerAngles(Vec3(0, 30, 0));
    mirrored.transform().setEulerAngles(Vec3(0, 30, 0));
    // A negative scale on one axis reverses the winding of every triangle. Culling that does not
    // allow for it would drop the near faces and show the far ones. A cube is symmetric, so the
    // mirrored one fills the same shape as the plain one and should be lit alike.
    mirrored.transform().setLocalScale(Vec3(-1, 1, 1));
    auto& sun = tw.add<Light>("sun");
    sun.transform().setEulerAngles(Vec3(20, 10, 0));
    sun.ambientColor = Vec3(0.1f);
    render();
    Vec2 screen(static_cast<float>(w_), static_cast<float>(h_));
    // The cubes' centres are projected to find the pixels to read, so the test does not depend on
    // the field of view or the picture size.
    Vec3 pa = camera_->worldToScreenPoint(Vec3(-1, 0, 4), screen);
    Vec3 pb = camera_->worldToScreenPoint(Vec3(1, 0, 4), screen);
    Pixel a = at(static_cast<int>(pa.x), static_cast<int>(pa.y));
    Pixel b = at(static_cast<int>(pb.x), static_cast<int>(pb.y));
    EXPECT_GT(brightness(b), 100) << "the mirrored cube must not be culled inside out";
    EXPECT_NEAR(brightness(a), brightness(b), 12) << "a mirror keeps normals pointing out";
}

TEST_F(OffscreenScene, FogFadesDistantSurfacesIntoTheFogColour) {
    put(PrimitiveMesh::Cube, Vec3(1.3f, 0, 3), Vec4(1, 1, 1, 1));
    // Scaled by 20, this cube has its front face at z 50, well past the fog's end at 20. The first
    // cube's front face at z 2.5 is short of the start at 10.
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

TEST_F(OffscreenScene, TheSkyRunsFromZenithThroughHorizonToGround) {
    auto& env = tw.add<Environment>("env");
    env.skyTopColor = Vec3(0, 0, 1);
    env.skyHorizonColor = Vec3(1, 1, 1);
    env.groundColor = Vec3(0.2f, 0.1f, 0);
    // A negative pitch looks up, a positive one down.
    camera_->transform().setEulerAngles(Vec3(-60, 0, 0));  // look up
    render();
    Pixel top = at(w_ / 2, 0);
    // Blue is full in both the zenith and the horizon colour, while red falls from 1 to 0 towards
    // the zenith. The gap between them therefore shows how far up the gradient the top row lies,
    // without asking for the pure zenith colour.
    EXPECT_GT(top.b, top.r + 60) << "looking up shows the zenith colour";
    camera_->transform().setEulerAngles(Vec3(0, 0, 0));
    render();
    EXPECT_TRUE(near(at(w_ / 2, h_ / 2), Vec3(1, 1, 1), 6)) << "straight ahead: horizon";
    EXPECT_TRUE(near(at(w_ / 2, h_ - 1), Vec3(0.2f, 0.1f, 0), 6)) << "below: ground";
    EXPECT_EQ(renderer_->stats().drawCalls, 1) << "the gradient is one full-screen pass";
}

TEST_F(OffscreenScene, TransparentSurfacesBlendOverWhatIsBehind) {
    // Scaled by 4, the blue cube has its front face at z 4, behind the red one's at 1.5.
    put(PrimitiveMesh::Cube, Vec3(0, 0, 6), Vec4(0, 0, 1, 1)).transform().setLocalScale(Vec3(4));
    put(PrimitiveMesh::Cube, Vec3(0, 0, 2), Vec4(1, 0, 0, 0.5f));
    render();
    // Half of red over blue is 0.5 * (1, 0, 0) + 0.5 * (0, 0, 1). This holds only if the opaque
    // cube is drawn before the blended one; otherwise the red would have nothing blue to blend
    // with.
    EXPECT_TRUE(near(centre(), Vec3(0.5f, 0, 0.5f), 4));
}

TEST_F(OffscreenScene, DrawCallsMatchTheHeadlessCount) {
    // Alpha is 0.5 for i = 0, 7, 14, 21 and so on, and there i % 4 runs through 0, 3, 2, 1. Each
    // of the four meshes thus occurs both opaque and blended, which gives the 8 batches counted
    // below.
    for (int i = 0; i < 50; ++i) {
        put(static_cast<PrimitiveMesh>(i % 4), Vec3(i % 10 - 5, i / 10 - 2, 12),
            Vec4(i / 50.0f, 0.5f, 1, i % 7 == 0 ? 0.5f : 1));
    }
    tw.add<Environment>("env");
    UiDrawList ui;
    ui.vertices.resize(9);
    // The two commands use vertices 0 to 2 and 6 to 8. The gap between them keeps the ranges from
    // adjoining, and they count as two draws.
    ui.commands = {{nullptr, 0, 3}, {nullptr, 6, 3}};
    // The source hands out the address of ui, so ui has to stay alive for as long as frames are
    // drawn from it.
    renderer_->setUiSource([&] { return &ui; });
    render();
    NullRenderDevice null(kWidth, kHeight);
    // The null device is given the very queue the GL frame was drawn from, so both count the same
    // batches.
    EXPECT_EQ(renderer_->stats().drawCalls, null.drawFrame(renderer_->queue(), &ui));
    EXPECT_EQ(renderer_->stats().drawCalls, 1 + 8 + 2);  // sky, 4 meshes x (opaque, blended), UI
}

TEST_F(OffscreenScene, AnOpaquePanelOverTheWholePictureIsAllThatShows) {
    put(PrimitiveMesh::Cube, Vec3(0, 0, 3), Vec4(1, 0, 0, 1));
    put(PrimitiveMesh::Sphere, Vec3(1.5f, 0, 4), Vec4(0, 1, 0, 0.5f));
    tw.add<Environment>("env");
    // The panel (51, 102, 153 in bytes), and a half-transparent white square on it.
    const Vec4 panel(0.2f, 0.4f, 0.6f, 1);
    UiDrawList ui;
    auto quad = [&](Vec2 a, Vec2 b, Vec4 color) {
        // The corners go round from a to b, and the indices split them into the triangles 0 1 2
        // and 0 2 3. Each quad adds six vertices, hence the 12 in the single command for two
        // quads.
        const Vec2 c[4] = {a, Vec2(b.x, a.y), b, Vec2(a.x, b.y)};
        for (int i : {0, 1, 2, 0, 2, 3})
            ui.vertices.push_back(UiVertex{c[i], Vec2(0), color});
    };
    quad(Vec2(0), Vec2(kWidth, kHeight), panel);
    quad(Vec2(10), Vec2(30), Vec4(1, 1, 1, 0.5f));
    ui.commands = {{nullptr, 0, 12}};
    renderer_->setUiSource([&] { return &ui; });
    render();
    NullRenderDevice null(kWidth, kHeight);
    EXPECT_EQ(renderer_->stats().drawCalls, null.drawFrame(renderer_->queue(), &ui));
    // An opaque panel over the whole picture hides the sky and both meshes, so none of them may
    // cost a draw call.
    EXPECT_EQ(renderer_->stats().drawCalls, 1) << "the panel alone";
    int off = 0;
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            const Pixel p = at(x, y);
            const bool square = x >= 10 && x < 30 && y >= 10 && y < 30;
            // White at alpha 0.5 over the panel: 51 / 2 + 127.5 = 153, 102 / 2 + 127.5 = 178.5,
            // rounded to 179, and 153 / 2 + 127.5 = 204. The comparison allows one step for
            // rounding.
            const Pixel want = square ? Pixel{153, 179, 204} : Pixel{51, 102, 153};
            if (std::abs(p.r - want.r) > 1 || std::abs(p.g - want.g) > 1 ||
                std::abs(p.b - want.b) > 1)
                ++off;
        }
    }
    // Wrong pixels are counted first, so a bad frame gives one failure and not one for each pixel.
    EXPECT_EQ(off, 0) << "pixels that show something other than the panel";
    EXPECT_EQ(at(0, 0).r, 51);
    EXPECT_EQ(at(w_ - 1, h_ - 1).b, 153);

    // A panel that lets the scene through draws it as before.
    for (UiVertex& v : ui.vertices)
        v.color.w = std::min(v.color.w, 0.5f);
    // The source returns the same list, so the lowered alphas take effect without setting it
    // again.
    render();
    EXPECT_EQ(renderer_->stats().drawCalls, 1 + 2 + 1);  // sky, opaque and blended, UI
    // Half the panel over the red cube is about (0.6, 0.2, 0.3), so red leads blue.
    EXPECT_GT(centre().r, centre().b) << "the red cube shows through";
}

TEST_F(OffscreenScene, FollowsTheWindowSize) {
    put(PrimitiveMesh::Cube, Vec3(0, 0, 3), Vec4(1, 0, 0, 1));
    ASSERT_TRUE(window_->device().resize(101, 57));
    render();
    // The fixture's size must follow the device's, since at() positions and the centre are worked
    // out from it.
    EXPECT_EQ(w_, 101);
    EXPECT_EQ(h_, 57);
    EXPECT_TRUE(near(centre(), Vec3(1, 0, 0)));
}

// Flat meshes are lit once a face, in the vertex stage. That must be the picture the per-pixel
// lighting draws, in every mode (lit or not, fog or not), for plain, mirrored, turned, scaled,
// glowing and see-through instances, beside smooth meshes that stay lit a pixel at a time.
TEST_F(OffscreenScene, LightingOnceAFaceDrawsWhatPerPixelLightingDraws) {
    auto& turned = put(PrimitiveMesh::Cube, Vec3(-1.5f, 0.4f, 5), Vec4(0.9f, 0.6f, 0.2f, 1));
    turned.transform().setEulerAngles(Vec3(25, 40, 10));
    auto& mirrored = put(PrimitiveMesh::Cube, Vec3(1.5f, 0.4f, 5), Vec4(0.3f, 0.8f, 0.5f, 1));
    mirrored.transform().setEulerAngles(Vec3(-15, 30, 0));
    // The scale is uneven as well as mirrored, so normals turned by the plain model matrix would
    // come out tilted.
    mirrored.transform().setLocalScale(Vec3(-1, 2, 0.5f));
    auto& glowing = put(PrimitiveMesh::Cube, Vec3(0, -1, 8), Vec4(0.2f, 0.2f, 0.6f, 1));
    glowing.materials.front().emission = Vec3(0.3f, 0.1f, 0);
    put(PrimitiveMesh::Cube, Vec3(0, 0.5f, 3.5f), Vec4(1, 0.2f, 0.2f, 0.5f));
    put(PrimitiveMesh::Plane, Vec3(0, -2, 10), Vec4(0.5f, 0.5f, 0.5f, 1))
        .transform()
        .setLocalScale(Vec3(3));
    put(PrimitiveMesh::Sphere, Vec3(-0.5f, 1.2f, 6), Vec4(1, 1, 1, 1));
    put(PrimitiveMesh::Capsule, Vec3(2.5f, -0.8f, 7), Vec4(0.7f, 0.7f, 1, 1));
    auto& env = tw.add<Environment>("env");
    env.fogColor = Vec3(0.6f, 0.7f, 0.8f);
    // The fog runs from 4 to 12 while the meshes stand between 3.5 and 10, so some are clear of it
    // and others partly faded.
    env.fogStart = 4;
    env.fogEnd = 12;
    auto& sun = tw.add<Light>("sun");
    sun.transform().setEulerAngles(Vec3(35, -50, 0));
    sun.ambientColor = Vec3(0.25f);

    for (const bool fog : {false, true}) {
        for (const bool lit : {false, true}) {
            SCOPED_TRACE(testing::Message() << "fog " << fog << ", lit " << lit);
            env.fog = fog;
            sun.setEnabled(lit);
            window_->device().setFaceLighting(false);
            render();
            // This has to be a copy, because the next render() replaces pixels_.
            const std::vector<uint8_t> perPixel = pixels_;
            window_->device().setFaceLighting(true);
            render();
            ASSERT_EQ(pixels_.size(), perPixel.size());
            int differing = 0, largest = 0, lightest = 0;
            for (size_t i = 0; i < pixels_.size(); ++i) {
                const int d = std::abs(pixels_[i] - perPixel[i]);
                differing += d != 0;
                largest = std::max(largest, d);
                // Two black frames would also match, so the brightest channel is kept to show that
                // there was a picture to compare.
                lightest = std::max<int>(lightest, pixels_[i]);
            }
            // Rounding may move a channel by one step, at a few pixels.
            EXPECT_LE(largest, 1);
            // differing counts channel bytes, while the limit is one for every thousand pixels.
            EXPECT_LE(differing, kWidth * kHeight / 1000);
            EXPECT_GT(lightest, 200) << "something was drawn";
        }
    }
}

TEST_F(OffscreenScene, WhatLiesShortOfTheFogIsDrawnAsTheFoggedShaderDrawsIt) {
    // From well short of the fog's start to past its end, opaque and blended, flat and round,
    // small and large: some batches short of the fog, some in its reach, blended ones in
    // both, one after the other.
    for (int i = 0; i < 12; ++i) {
        // z runs from 2.5 to 19 in steps of 1.5, across the fog's range of 8 to 16.
        const float z = 2.5f + 1.5f * static_cast<float>(i);
        const float x = static_cast<float>(i % 4) - 1.5f;
        const float c = static_cast<float>(i) / 12.0f;
        // Every third mesh is a sphere (i = 0, 3, 6, 9), the others are cubes.
        put(i % 3 ? PrimitiveMesh::Cube : PrimitiveMesh::Sphere, Vec3(x, -0.6f, z),
            Vec4(c, 1 - c, 0.5f, 1))
            .transform()
            .setEulerAngles(Vec3(10, 30 * static_cast<float>(i), 0));
        // The blended cubes stand 0.7 behind their opaque partners and on the other side of x = 0,
        // so they too run from short of the fog to past it.
        put(PrimitiveMesh::Cube, Vec3(-x, 0.6f, z + 0.7f), Vec4(1 - c, 0.4f, c, 0.5f));
    }
    put(PrimitiveMesh::Plane, Vec3(0, -1.5f, 10), Vec4(0.5f, 0.5f, 0.5f, 1))
        .transform()
        .setLocalScale(Vec3(4));
    auto& env = tw.add<Environment>("env");
    env.fog = true;
    env.fogColor = Vec3(0.6f, 0.7f, 0.8f);
    env.fogStart = 8;
    env.fogEnd = 16;
    auto& sun = tw.add<Light>("sun");
    sun.transform().setEulerAngles(Vec3(35, -50, 0));
    sun.ambientColor = Vec3(0.25f);

    for (const bool lit : {false, true}) {
        SCOPED_TRACE(testing::Message() << "lit " << lit);
        sun.setEnabled(lit);
        window_->device().setFogOnlyInReach(false);
        render();
        const std::vector<uint8_t> foggedEverywhere = pixels_;
        window_->device().setFogOnlyInReach(true);
        render();
        ASSERT_EQ(pixels_.size(), foggedEverywhere.size());
        int differing = 0;
        for (size_t i = 0; i < pixels_.size(); ++i)
            differing += pixels_[i] != foggedEverywhere[i];
        // No rounding is allowed here: short of the start the fogged shader must leave a colour
        // exactly as the plain one gives it.
        EXPECT_EQ(differing, 0);
        int near = 0, inFog = 0;
        // Equal pictures alone would prove little if every batch had been fogged. The queue is
        // that of the last render, with the shortcut on, and must hold batches of both kinds.
        for (const DrawBatch& b : renderer_->queue().batches())
            (b.fogged ? inFog : near) += 1;
        EXPECT_GE(near, 3) << "opaque flat, round and blended batches short of the fog";
        EXPECT_GE(inFog, 3);
    }
}

// The sky pass is drawn only where the opaque boxes and planes leave the picture open. That
// must be the picture a sky over the whole screen gives, from every side: over the ground,
// beside and inside a building, under and over the water, with the ground cut off by the far
// plane.
TEST_F(OffscreenScene, LeavingOutTheCoveredSkyDrawsTheSamePicture) {
    auto& ground = put(PrimitiveMesh::Cube, Vec3(0, -1, 0), Vec4(0.3f, 0.3f, 0.3f, 1));
    // The ground's top is at y 0 and it reaches 100 units each way, so a far plane at 40 cuts it.
    ground.transform().setLocalScale(Vec3(200, 2, 200));
    auto& tower = put(PrimitiveMesh::Cube, Vec3(-6, 5, 12), Vec4(0.6f, 0.4f, 0.3f, 1));
    tower.transform().setLocalScale(Vec3(4, 10, 5));
    auto& turned = put(PrimitiveMesh::Cube, Vec3(7, 4, 20), Vec4(0.4f, 0.5f, 0.6f, 1));
    turned.transform().setLocalScale(Vec3(6, 8, 3));
    turned.transform().setEulerAngles(Vec3(0, 35, 0));
    auto& mirrored = put(PrimitiveMesh::Cube, Vec3(0, 2, 40), Vec4(0.7f, 0.7f, 0.2f, 1));
    mirrored.transform().setLocalScale(Vec3(-12, 4, 2));
    auto& water = put(PrimitiveMesh::Plane, Vec3(0, 3, -60), Vec4(0.1f, 0.3f, 0.6f, 1));
    // The plane mesh is 10 units wide, so the water covers x -30 to 30 and z -90 to -30 at height
    // 3. The last two poses look at it from y 5 and y 1.
    water.transform().setLocalScale(Vec3(6));
    put(PrimitiveMesh::Cube, Vec3(2, 1, 6), Vec4(1, 0, 0, 0.5f));  // blended: covers nothing
    auto& env = tw.add<Environment>("env");
    env.skyTopColor = Vec3(0.1f, 0.2f, 0.9f);
    env.skyHorizonColor = Vec3(0.9f, 0.9f, 0.8f);
    env.groundColor = Vec3(0.5f, 0.2f, 0.1f);

    struct Pose {
        const char* name;
        Vec3 position, angles;
        float farClip;
    };
    // The tower spans x -8 to -4, y 0 to 10 and z 9.5 to 14.5. The pose against it stands 0.15
    // from its +X face, and the one inside stands at its centre.
    const Pose poses[] = {
        {"over the ground", Vec3(0, 2, 0), Vec3(5, 0, 0), 1000},
        {"looking down", Vec3(0, 12, -4), Vec3(35, 10, 0), 1000},
        {"rolled", Vec3(1, 3, 0), Vec3(0, 0, 25), 1000},
        {"the far plane cuts the ground", Vec3(0, 2, 0), Vec3(4, 0, 0), 40},
        {"against the tower", Vec3(-3.85f, 3, 12), Vec3(0, -80, 0), 1000},
        {"inside the tower", Vec3(-6, 5, 12), Vec3(0, 30, 0), 1000},
        {"over the water", Vec3(0, 5, -40), Vec3(20, 180, 0), 1000},
        {"under the water", Vec3(0, 1, -40), Vec3(-20, 180, 0), 1000},
    };
    for (const Pose& pose : poses) {
        SCOPED_TRACE(pose.name);
        camera_->transform().setPosition(pose.position);
        camera_->transform().setEulerAngles(pose.angles);
        camera_->farClip = pose.farClip;
        window_->device().setSkyCover(false);
        render();
        const std::vector<uint8_t> whole = pixels_;
        // skyPixels() is read before the second render, which would replace the count of the
        // uncovered pass.
        const int wholeSky = window_->device().skyPixels();
        window_->device().setSkyCover(true);
        render();
        ASSERT_EQ(pixels_.size(), whole.size());
        int differing = 0;
        for (size_t i = 0; i < whole.size(); ++i)
            differing += pixels_[i] != whole[i];
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(wholeSky, kWidth * kHeight);
        // Equality is allowed, since a pose may leave nothing that can be cut out of the sky.
        EXPECT_LE(window_->device().skyPixels(), wholeSky);
    }
    // Over the ground most of the sky pass is left out.
    camera_->transform().setPosition(Vec3(0, 12, -4));
    camera_->transform().setEulerAngles(Vec3(35, 10, 0));
    camera_->farClip = 1000;
    // The loop ends with the sky cover switched on, so this frame is drawn with it.
    render();
    EXPECT_LT(window_->device().skyPixels(), kWidth * kHeight / 4);
    window_->device().setSkyCover(true);
}

TEST(OffscreenEs, TheShadersBuildAndDrawUnderOpenGlEs3) {
    WindowOptions o;
    o.offscreen = true;
    o.width = 64;
    o.height = 64;
    std::string desktopError;
    // A machine without any GL context skips the test. Once desktop GL is known to open, a failure
    // to open an ES window counts as an error.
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
    // Pixels are packed three bytes each, row after row. For 64 x 64 the middle one starts at (32
    // * 64 + 32) * 3 = 6240.
    const uint8_t* c = &rgb[(static_cast<size_t>(h / 2) * w + w / 2) * 3];
    EXPECT_GT(c[0] + c[1] + c[2], 200) << "the white cube is drawn";
}

}  // namespace
}  // namespace sb
