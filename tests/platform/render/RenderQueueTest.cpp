// How a frame is gathered into instanced draws, and what it costs in draw calls, without a
// GPU: the null device issues the same calls a window would.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/Environment.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderDevice.h"
#include "platform/render/Renderer.h"
#include "platform/ui/SpriteRenderer.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

// Gives each test a world with a tagged main camera and one queue that lives through the whole
// test. A second build() in a test therefore works on what the first one left behind, which the
// tests on reuse depend on.
class Queue : public ::testing::Test {
  protected:
    // The camera keeps its default pose at the origin looking along +Z, so in these tests a box's
    // z is its distance in front of the camera.
    Queue() {
        camera = &tw.add<Camera>("Main Camera");
        camera->object().setTag("MainCamera");
    }
    // Returns the component itself so that a test can go on to change it. The default colour is
    // opaque white; an alpha below 1 makes the box blended.
    MeshRenderer& box(Vec3 position, PrimitiveMesh mesh = PrimitiveMesh::Cube,
                      Vec4 color = Vec4(1)) {
        auto& r = tw.add<MeshRenderer>("box");
        r.transform().setPosition(position);
        r.mesh = mesh;
        r.setColor(color);
        return r;
    }
    // Uses the same screen size each time, so a difference between two builds comes from the scene
    // or the camera and not from the viewport.
    const RenderQueue& build() {
        queue.build(tw.world(), 1280, 720);
        return queue;
    }

    // Declared first, so it exists before the constructor body adds the camera and is destroyed
    // after the queue. The camera pointer below owns nothing.
    test::TestWorld tw;
    Camera* camera;
    RenderQueue queue;
};

// The meshes take turns, i % 5, so 2000 renderers make 400 of each. Colour travels with the
// instance and must not split a batch. Exactly five batches also means that no mesh is divided
// between its fine and coarse cuts.
TEST_F(Queue, OneBatchPerMeshWhateverTheColours) {
    const PrimitiveMesh meshes[] = {PrimitiveMesh::Cube, PrimitiveMesh::Sphere,
                                    PrimitiveMesh::Cylinder, PrimitiveMesh::Capsule,
                                    PrimitiveMesh::Plane};
    for (int i = 0; i < 2000; ++i) {
        float c = static_cast<float>(i % 97) / 97.0f;
        box(Vec3(static_cast<float>(i % 40) - 20, static_cast<float>(i / 40 % 10), 60),
            meshes[i % 5], Vec4(c, 1 - c, 0.5f, 1));
    }
    build();
    ASSERT_EQ(queue.batches().size(), 5u);
    EXPECT_EQ(queue.instances().size(), 2000u);
    // Adds up the counts so far, which is where the next batch has to start.
    uint32_t next = 0;
    for (const DrawBatch& b : queue.batches()) {
        EXPECT_EQ(b.first, next) << "batches cover the instance list in order, without gaps";
        EXPECT_EQ(b.count, 400u);
        EXPECT_FALSE(b.blended);
        next += b.count;
    }
}

TEST_F(Queue, InstancesCarryTheirPoseAndSurface) {
    auto& r = box(Vec3(1, 2, 10), PrimitiveMesh::Sphere, Vec4(0.25f, 0.5f, 0.75f, 1));
    r.materials[0].emission = Vec3(0.1f, 0.2f, 0.3f);
    r.transform().setLocalScale(Vec3(2, 3, 4));
    build();
    ASSERT_EQ(queue.instances().size(), 1u);
    const InstanceData& d = queue.instances()[0];
    // The rows are the upper three of the object's matrix, with the translation in the last
    // column: scale 2 and x = 1 give (2, 0, 0, 1).
    EXPECT_EQ(d.row0, Vec4(2, 0, 0, 1));
    EXPECT_EQ(d.row1, Vec4(0, 3, 0, 2));
    EXPECT_EQ(d.row2, Vec4(0, 0, 4, 10));
    EXPECT_EQ(d.color, Vec4(0.25f, 0.5f, 0.75f, 1));
    // Only the first three components of the emission are compared.
    EXPECT_EQ(Vec3(d.emission), Vec3(0.1f, 0.2f, 0.3f));
}

// The blended boxes are added at 20, 40 and 30, so neither the order of adding nor its reverse
// would pass for back to front.
TEST_F(Queue, TransparentAndMirroredInstancesGetBatchesOfTheirOwn) {
    box(Vec3(0, 0, 10));
    box(Vec3(0, 0, 20), PrimitiveMesh::Cube, Vec4(1, 1, 1, 0.5f));
    box(Vec3(0, 0, 40), PrimitiveMesh::Cube, Vec4(1, 0, 0, 0.5f));
    box(Vec3(0, 0, 30), PrimitiveMesh::Cube, Vec4(0, 1, 0, 0.5f));
    // A negative scale on one axis reverses the winding of the triangles, so this box cannot share
    // a draw with the plain one, although mesh and colour agree.
    box(Vec3(1, 0, 10)).transform().setLocalScale(Vec3(-1, 1, 1));
    build();
    ASSERT_EQ(queue.batches().size(), 3u);
    const DrawBatch& plain = queue.batches()[0];
    const DrawBatch& mirrored = queue.batches()[1];
    const DrawBatch& blended = queue.batches()[2];
    EXPECT_FALSE(plain.mirrored);
    EXPECT_TRUE(mirrored.mirrored);
    EXPECT_EQ(mirrored.count, 1u);
    ASSERT_TRUE(blended.blended) << "blended batches come after the opaque ones";
    // The indexing below reads three instances from the start of this batch, so the count has to
    // be right first.
    ASSERT_EQ(blended.count, 3u);
    // Back to front: 40, 30, 20.
    EXPECT_EQ(queue.instances()[blended.first].row2.w, 40);
    EXPECT_EQ(queue.instances()[blended.first + 1].row2.w, 30);
    EXPECT_EQ(queue.instances()[blended.first + 2].row2.w, 20);
}

TEST_F(Queue, LeavesOutWhatCannotBeSeen) {
    box(Vec3(0, 0, 10));                                     // the one visible box
    box(Vec3(0, 0, -10));                                    // behind the camera
    box(Vec3(500, 0, 10));                                   // far off to the side
    box(Vec3(0, 0, 5000));                                   // beyond the far plane
    box(Vec3(0, 0, 10)).transform().setLocalScale(Vec3(0));  // flattened to nothing
    box(Vec3(0, 0, 10)).setEnabled(false);
    box(Vec3(0, 0, 10)).object().setActive(false);
    box(Vec3(0, 0, 10)).materials.clear();
    // The child is active and enabled itself; only its parent hides it.
    SceneObject& parent = tw.object("hidden parent");
    auto& child = tw.object("child", &parent).add<MeshRenderer>();
    child.transform().setPosition(Vec3(0, 0, 10));
    parent.setActive(false);
    // Not a value of the enumeration, so there is no mesh to draw. The renderer has to be passed
    // over without disturbing the others.
    box(Vec3(0, 0, 10)).mesh = static_cast<PrimitiveMesh>(99);
    build();
    EXPECT_EQ(queue.instances().size(), 1u);
    // Nine renderers are left out but the count is four, as many as were placed or scaled out of
    // sight. Being switched off, hidden, without materials or without a known mesh is not culling.
    EXPECT_EQ(queue.culled(), 4);
}

// What counts is size over distance. The near sphere has 1 / 2 and the big far one 40 / 200, and
// both keep the fine cut; the small far one has 1 / 200 and takes the coarse one.
TEST_F(Queue, RoundMeshesSmallOnScreenTakeTheCoarseCut) {
    box(Vec3(0, 0, 2), PrimitiveMesh::Sphere);
    box(Vec3(0, 0, 200), PrimitiveMesh::Sphere);
    box(Vec3(0, 0, 200), PrimitiveMesh::Sphere).transform().setLocalScale(Vec3(40));  // big
    box(Vec3(0, 0, 200), PrimitiveMesh::Cube);
    build();
    // The order is by mesh, then by cut: the cube, the two fine spheres, the coarse sphere.
    ASSERT_EQ(queue.batches().size(), 3u);
    EXPECT_EQ(queue.batches()[0].mesh, PrimitiveMesh::Cube);
    EXPECT_EQ(queue.batches()[0].detail, 0) << "a cube has one cut only";
    EXPECT_EQ(queue.batches()[1].detail, 0);
    EXPECT_EQ(queue.batches()[1].count, 2u);
    EXPECT_EQ(queue.batches()[2].detail, 1);
    EXPECT_EQ(queue.batches()[2].count, 1u);

    camera->orthographic = true;  // size on screen no longer depends on distance
    // The view is now 2 units high, so a unit sphere fills half the screen height at any distance,
    // and no batch may use the coarse cut.
    camera->orthographicSize = 1;
    queue.build(tw.world(), 1280, 720);
    for (const DrawBatch& b : queue.batches())
        EXPECT_EQ(b.detail, 0);
}

TEST_F(Queue, ABigObjectPartlyInViewIsKept) {
    // Scaled to 50 the cube spans x from -55 to -5. Its near end reaches into the view, so testing
    // the centre alone would wrongly drop it.
    box(Vec3(-30, 0, 10)).transform().setLocalScale(Vec3(50, 1, 1));  // centre off screen
    build();
    EXPECT_EQ(queue.instances().size(), 1u);
}

TEST_F(Queue, ChildrenFollowTheirParentsPose) {
    SceneObject& car = tw.object("car");
    car.transform().setPosition(Vec3(0, 0, 20));
    auto& wheel = tw.object("wheel", &car).add<MeshRenderer>();
    // A local offset of (1, 0, 0) under a parent at (0, 0, 20) puts the wheel at (1, 0, 20) in the
    // world, which is what the last column of the rows must show.
    wheel.transform().setLocalPosition(Vec3(1, 0, 0));
    build();
    ASSERT_EQ(queue.instances().size(), 1u);
    EXPECT_EQ(queue.instances()[0].row0.w, 1);
    EXPECT_EQ(queue.instances()[0].row2.w, 20);
}

// The box would be in view, so the missing camera alone is what empties the batches.
TEST_F(Queue, WithoutACameraNothingIsDrawn) {
    box(Vec3(0, 0, 10));
    camera->setEnabled(false);
    build();
    EXPECT_FALSE(queue.view().hasCamera);
    EXPECT_TRUE(queue.batches().empty());
}

TEST_F(Queue, TheFirstEnabledLightAndEnvironmentCount) {
    build();
    EXPECT_FALSE(queue.view().lit) << "no light: unlit";
    EXPECT_TRUE(queue.view().skyIsFlat());
    // Without an Environment the sky is one colour, the clear colour of the camera.
    EXPECT_EQ(queue.view().skyHorizon, Vec3(camera->clearColor));

    // Added before the sun, so taking the first light without looking at its enabled flag would
    // fail here.
    auto& off = tw.add<Light>("off");
    off.setEnabled(false);
    auto& sun = tw.add<Light>("sun");
    sun.color = Vec3(1, 0.5f, 0.25f);
    sun.intensity = 2;
    sun.transform().setEulerAngles(Vec3(90, 0, 0));
    auto& env = tw.add<Environment>("env");
    env.fog = true;
    env.fogStart = 10;
    env.fogEnd = 20;
    build();
    EXPECT_TRUE(queue.view().lit);
    // Colour times intensity: (1, 0.5, 0.25) * 2.
    EXPECT_EQ(queue.view().lightColor, Vec3(2, 1, 0.5f));
    EXPECT_NEAR(queue.view().lightDirection.y, -1, 1e-5);
    EXPECT_TRUE(queue.view().fog);
    EXPECT_EQ(queue.view().fogEnd, 20);
    EXPECT_FALSE(queue.view().skyIsFlat());
    EXPECT_EQ(queue.view().skyTop, env.skyTopColor);
}

// The queue keeps what did not change from frame to frame; whatever changed, it must hand
// over exactly what a queue built from nothing would.
void expectSameAsFresh(const World& world, const RenderQueue& kept, const char* change) {
    // Compares the kept queue with one built from nothing on the same world and screen size, index
    // by index, so that the order of instances and batches must agree as well as their content.
    SCOPED_TRACE(change);
    RenderQueue fresh;
    fresh.build(world, 1280, 720);
    // The loops index both lists, so the sizes must match first. A failed ASSERT leaves only this
    // function; the calling test goes on to its next change.
    ASSERT_EQ(kept.instances().size(), fresh.instances().size());
    for (size_t i = 0; i < fresh.instances().size(); ++i) {
        const InstanceData &a = kept.instances()[i], &b = fresh.instances()[i];
        // Exact equality is intended: both queues start from the same transforms and should arrive
        // at the same numbers.
        EXPECT_TRUE(a.row0 == b.row0 && a.row1 == b.row1 && a.row2 == b.row2 &&
                    a.color == b.color && a.emission == b.emission)
            << "instance " << i;
    }
    ASSERT_EQ(kept.batches().size(), fresh.batches().size());
    for (size_t i = 0; i < fresh.batches().size(); ++i) {
        const DrawBatch &a = kept.batches()[i], &b = fresh.batches()[i];
        EXPECT_TRUE(a.mesh == b.mesh && a.detail == b.detail && a.blended == b.blended &&
                    a.mirrored == b.mirrored && a.fogged == b.fogged && a.first == b.first &&
                    a.count == b.count)
            << "batch " << i;
    }
    // The number left out has to be kept up to date too, even when most renderers were not looked
    // at again.
    EXPECT_EQ(kept.culled(), fresh.culled());
}

// Tells reuse from rebuilding by the counters in rebuilt(): whether the world was walked, how many
// renderers had their pose computed, and how many batches were put together again.
TEST_F(Queue, AStillSceneUnderAStillCameraIsNotBuiltAgain) {
    for (int i = 0; i < 50; ++i)
        box(Vec3(static_cast<float>(i % 10) - 5, 0, 20 + static_cast<float>(i / 10)),
            i % 2 ? PrimitiveMesh::Cube : PrimitiveMesh::Sphere);
    box(Vec3(0, 0, 30), PrimitiveMesh::Cube, Vec4(1, 1, 1, 0.5f));
    build();
    EXPECT_TRUE(queue.rebuilt().walked);
    // The 50 opaque boxes and balls plus the one blended box.
    EXPECT_EQ(queue.rebuilt().posed, 51);
    const size_t instances = queue.instances().size();
    // A frame passes with nothing changed, so the next build must do no work and still hand over
    // the same instances.
    tw.frame();
    build();
    EXPECT_FALSE(queue.rebuilt().walked);
    EXPECT_EQ(queue.rebuilt().posed, 0);
    EXPECT_EQ(queue.rebuilt().batches, 0);
    EXPECT_EQ(queue.instances().size(), instances);
    expectSameAsFresh(tw.world(), queue, "nothing");
}

// The changes are made one after another on the same scene and are not undone, so their order
// matters: "and on again" needs the step before it. After each one the kept queue is checked
// against a fresh one.
TEST_F(Queue, WhatChangedIsDrawnAsAFreshQueueWouldDrawIt) {
    // Holds pointers to components. Those of boxes 9 and 10 dangle once their changes have run, so
    // no later change may use them.
    std::vector<MeshRenderer*> boxes;
    for (int i = 0; i < 12; ++i)
        boxes.push_back(&box(Vec3(static_cast<float>(i) - 6, 0, 20)));
    auto& ball = box(Vec3(0, 2, 20), PrimitiveMesh::Sphere);
    auto& glass = box(Vec3(0, -2, 25), PrimitiveMesh::Cube, Vec4(1, 1, 1, 0.5f));
    SceneObject& car = tw.object("car");
    car.transform().setPosition(Vec3(3, 3, 20));
    auto& wheel = tw.object("wheel", &car).add<MeshRenderer>();
    wheel.transform().setLocalPosition(Vec3(1, 0, 0));
    // Exists without a renderer when the queue is first built, so that a later change can add one
    // to an object already in the scene.
    SceneObject& bare = tw.object("bare");
    bare.transform().setPosition(Vec3(-3, 3, 20));
    build();

    struct Change {
        const char* what;
        std::function<void()> make;
        int mostBatches;  // rebuilt by it; -1: any
    };
    // The limit is 1 where a renderer stays in its batch, leaves it or comes back, and 2 where it
    // moves from one batch to another, as when a box turns blended. Changes marked -1 add, remove
    // or hide objects or turn the camera, and may cost a full rebuild.
    const std::vector<Change> changes = {
        {"a box moves", [&] { boxes[0]->transform().setPosition(Vec3(0, 1, 30)); }, 1},
        {"a box moves out of view", [&] { boxes[1]->transform().setPosition(Vec3(0, 0, -50)); }, 1},
        {"a box turns blended", [&] { boxes[2]->setColor(Vec4(1, 0, 0, 0.5f)); }, 2},
        {"a box changes colour", [&] { boxes[3]->setColor(Vec4(0, 1, 0, 1)); }, 1},
        {"a box becomes a sphere", [&] { boxes[4]->mesh = PrimitiveMesh::Sphere; }, 2},
        {"a box is switched off", [&] { boxes[5]->setEnabled(false); }, 1},
        {"and on again", [&] { boxes[5]->setEnabled(true); }, 1},
        {"a box is hidden", [&] { boxes[6]->object().setActive(false); }, -1},
        {"a box loses its materials", [&] { boxes[7]->materials.clear(); }, 1},
        {"a car moves its wheel with it", [&] { car.transform().setPosition(Vec3(4, 3, 22)); }, 1},
        {"a box is mirrored", [&] { boxes[8]->transform().setLocalScale(Vec3(-1, 1, 1)); }, 2},
        {"the glass comes nearer", [&] { glass.transform().setPosition(Vec3(0, -2, 21)); }, 1},
        {"a renderer is added to a shown object",
         [&] { bare.add<MeshRenderer>().mesh = PrimitiveMesh::Cylinder; }, -1},
        {"a new box appears", [&] { box(Vec3(1, 1, 21), PrimitiveMesh::Capsule); }, -1},
        {"a box is destroyed", [&] { tw.world().destroy(boxes[9]->object()); }, -1},
        {"a box's renderer alone is destroyed", [&] { tw.world().destroy(*boxes[10]); }, -1},
        {"the ball goes far off (the coarse cut)",
         [&] { ball.transform().setPosition(Vec3(0, 2, 400)); }, 2},
        {"the camera turns", [&] { camera->transform().setEulerAngles(Vec3(0, 10, 0)); }, -1},
    };
    for (const Change& c : changes) {
        c.make();
        tw.frame();
        build();
        expectSameAsFresh(tw.world(), queue, c.what);
        // Correct output alone would also pass if the queue rebuilt everything, so the cheap
        // changes are held to the work they may cause. Moving the car, for example, must not lead
        // to more than two renderers being posed.
        if (c.mostBatches >= 0) {
            EXPECT_FALSE(queue.rebuilt().walked) << c.what;
            EXPECT_LE(queue.rebuilt().batches, c.mostBatches) << c.what;
            EXPECT_LE(queue.rebuilt().posed, 2) << c.what;
        }
    }
}

// A unit cube reaches sqrt(3)/2 from its centre.
constexpr float kCubeReach = 0.8660254f;

// A batch may skip the fog only if its instances lie wholly before the fog start. The reach around
// the centre is scaled with the object and added to its distance, and each case sets that sum
// against a start of 50.
TEST_F(Queue, InstancesWhollyShortOfTheFogAreDrawnWithoutIt) {
    auto& env = tw.add<Environment>("env");
    env.fog = true;
    env.fogStart = 50;
    env.fogEnd = 100;
    struct Case {
        const char* what;
        float z;
        float scale;
        bool fogged;
    };
    // The second case ends at 49.95 and is drawn without fog. The third ends at 49.999 and already
    // counts as fogged, so there is a small margin on the careful side. The box of scale 90
    // reaches 10 + 0.866 * 90, about 88, although its centre is near.
    const Case cases[] = {
        {"near", 10, 1, false},
        {"its far corner a few centimetres short of the start", 50 - kCubeReach - 0.05f, 1, false},
        {"its far corner a hair short of the start", 50 - kCubeReach - 0.001f, 1, true},
        {"its centre short, its far side past", 49.5f, 1, true},
        {"near but big enough to reach the start", 10, 90, true},
        {"in the fog", 70, 1, true},
        {"past the fog's end", 300, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& r = box(Vec3(0, 0, c.z));
        r.transform().setLocalScale(Vec3(c.scale));
        env.fog = true;
        build();
        // One box exists at a time, so batch 0 is the one under test.
        ASSERT_EQ(queue.batches().size(), 1u);
        EXPECT_EQ(queue.batches()[0].fogged, c.fogged);
        // The same box once more with only the fog switched off, which also checks that the flag
        // is not left over from the build before.
        env.fog = false;
        build();
        ASSERT_EQ(queue.batches().size(), 1u);
        EXPECT_FALSE(queue.batches()[0].fogged) << "without fog nothing is in its reach";
        // The box is destroyed and a frame run before the next case, which again expects a single
        // batch.
        tw.world().destroy(r.object());
        tw.frame();
    }

    // A fog start that is not a number leaves nothing out of the fog.
    env.fog = true;
    // Comparisons such as less-than are false for NaN, so the test for "short of the fog" has to
    // fail towards fogged. The box at 10 would otherwise lose its fog without any sign.
    env.fogStart = std::nanf("");
    box(Vec3(0, 0, 10));
    build();
    ASSERT_EQ(queue.batches().size(), 1u);
    EXPECT_TRUE(queue.batches()[0].fogged);
}

// Opaque instances may be regrouped by fog, since their drawing order does not change the picture.
// Blended ones must stay back to front, so they are cut into runs wherever the fog flag changes.
TEST_F(Queue, OpaqueInstancesShortOfTheFogComeFirstAndBlendedOnesKeepTheirOrder) {
    auto& env = tw.add<Environment>("env");
    env.fog = true;
    env.fogStart = 40;
    env.fogEnd = 80;
    for (float z : {60.0f, 10.0f, 45.0f, 20.0f})
        box(Vec3(0, 0, z));
    // Back to front, the big one nearer than the fog start reaches into it; the small ones
    // farther than it do not: in, out, in, out, out.
    const float blended[][2] = {{50, 1}, {38, 1}, {30, 40}, {20, 1}, {12, 1}};
    // With the start at 40 the reaches are about 50.9, 38.9, 64.6, 20.9 and 12.9, which gives the
    // pattern in, out, in, out, out.
    for (const auto& b : blended)
        box(Vec3(0, 0, b[0]), PrimitiveMesh::Cube, Vec4(1, 1, 1, 0.5f))
            .transform()
            .setLocalScale(Vec3(b[1]));
    build();

    // Two opaque batches, short of the fog and in it, then four blended runs.
    ASSERT_EQ(queue.batches().size(), 6u);
    const DrawBatch &near = queue.batches()[0], &far = queue.batches()[1];
    EXPECT_FALSE(near.fogged);
    EXPECT_EQ(near.count, 2u);
    EXPECT_TRUE(far.fogged);
    EXPECT_EQ(far.count, 2u);
    // Added as 60, 10, 45, 20: the two short of the fog keep their relative order, 10 before 20.
    EXPECT_EQ(queue.instances()[near.first].row2.w, 10) << "in the order they were found";
    EXPECT_EQ(queue.instances()[near.first + 1].row2.w, 20);

    const bool fogged[] = {true, false, true, false};
    // The last two blended boxes are both out of the fog and neighbours in depth, so they share
    // one run.
    const uint32_t counts[] = {1, 1, 1, 2};
    // The blended runs start where the opaque instances end.
    uint32_t next = far.first + far.count;
    for (int i = 0; i < 4; ++i) {
        const DrawBatch& b = queue.batches()[static_cast<size_t>(2 + i)];
        SCOPED_TRACE(i);
        EXPECT_TRUE(b.blended);
        EXPECT_EQ(b.fogged, fogged[i]);
        EXPECT_EQ(b.count, counts[i]);
        EXPECT_EQ(b.first, next) << "one run after the other";
        next += b.count;
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(queue.instances()[far.first + far.count + static_cast<uint32_t>(i)].row2.w,
                  blended[i][0])
            << "back to front, whatever the fog";
}

// Neither the objects nor the camera move here, so a queue that watched only those would keep the
// old grouping. Each change must still give what a fresh queue gives.
TEST_F(Queue, AFogThatMovesUnderAStillCameraSortsTheInstancesAgain) {
    auto& env = tw.add<Environment>("env");
    env.fog = true;
    // The farthest box, at 80, is wholly short of this start, so at first nothing is fogged.
    env.fogStart = 100;
    for (int i = 0; i < 8; ++i)
        box(Vec3(0, 0, 10 + 10 * static_cast<float>(i)));
    box(Vec3(0, 0, 45), PrimitiveMesh::Cube, Vec4(1, 1, 1, 0.5f));
    build();
    // The changes build on each other. With the start at 35 the boxes at 10, 20 and 30 stay short
    // of the fog and the rest fall into it; when the fog comes back it still starts at 35.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"the fog starts nearer", [&] { env.fogStart = 35; }},
        {"the fog goes", [&] { env.fog = false; }},
        {"the fog comes back", [&] { env.fog = true; }},
        {"the fog's end alone moves", [&] { env.fogEnd = 500; }},
    };
    for (const auto& [what, make] : changes) {
        make();
        tw.frame();
        build();
        expectSameAsFresh(tw.world(), queue, what);
    }
}

std::shared_ptr<Sprite> picture(int w, int h) {
    // The pixels are four bytes each, all 255: an opaque white picture of w by h.
    std::string error;
    auto s =
        Sprite::fromPixels(w, h, std::vector<uint8_t>(static_cast<size_t>(w * h * 4), 255), error);
    EXPECT_TRUE(s) << error;
    return s;
}

// Three sprites share picture a at order 0 and one uses b at order 1. Sorting by order and then by
// depth brings those with the same picture together, so two runs are enough.
TEST_F(Queue, SpritesDrawInSortingOrderThenBackToFrontAndShareCallsPerPicture) {
    auto a = picture(4, 4), b = picture(8, 8);
    // Gives every sprite its own component but lets them share the picture, which is what allows
    // them to share a run.
    auto sprite = [&](const char* name, std::shared_ptr<Sprite> pic, float z, int order) {
        auto& s = tw.add<SpriteRenderer>(name);
        s.sprite.ptr = std::move(pic);
        s.sortingOrder = order;
        s.transform().setPosition(Vec3(0, 0, z));
        return &s;
    };
    sprite("near", a, 5, 0);
    sprite("far", a, 20, 0);
    sprite("front", b, 30, 1);  // a higher order draws later, however far
    sprite("middle", a, 10, 0);
    sprite("none", nullptr, 10, 0);  // no picture: nothing to draw
    sprite("behind", a, -10, 0);     // behind the camera
    auto* off = sprite("off", a, 10, 0);
    off->setEnabled(false);
    build();
    ASSERT_EQ(queue.spriteRuns().size(), 2u);
    // Runs are told apart by the address of the image, not by its content.
    EXPECT_EQ(queue.spriteRuns()[0].image, &a->image());
    // Six vertices for each of the three visible sprites of picture a; those of b bring the total
    // to 24.
    EXPECT_EQ(queue.spriteRuns()[0].vertexCount, 18u);
    EXPECT_EQ(queue.spriteRuns()[1].image, &b->image());
    ASSERT_EQ(queue.spriteVertices().size(), 24u);
    // The first vertices of the sprites lie six apart, so indices 0, 6, 12 and 18 read one depth
    // from each: 20, 10, 5, then 30 for the higher order.
    EXPECT_EQ(queue.spriteVertices()[0].position.z, 20);
    EXPECT_EQ(queue.spriteVertices()[6].position.z, 10);
    EXPECT_EQ(queue.spriteVertices()[12].position.z, 5);
    EXPECT_EQ(queue.spriteVertices()[18].position.z, 30);
    // Only the sprite behind the camera counts as culled; the one without a picture and the
    // disabled one do not.
    EXPECT_EQ(queue.culled(), 1);
}

TEST_F(Queue, SpriteCornersFollowThePictureAndItsFlips) {
    auto& s = tw.add<SpriteRenderer>("logo");
    s.sprite.ptr = picture(200, 100);  // 2 x 1 units at 100 pixels a unit
    s.color = Vec4(1, 0, 0, 0.5f);
    s.transform().setPosition(Vec3(0, 0, 10));
    build();
    ASSERT_EQ(queue.spriteVertices().size(), 6u);
    const auto& v = queue.spriteVertices();
    // Triangles (bl, br, tr) and (bl, tr, tl); the picture's first row is at the top.
    EXPECT_EQ(v[0].position, Vec3(-1, -0.5f, 10));
    EXPECT_EQ(v[0].uv, Vec2(0, 1));
    EXPECT_EQ(v[2].position, Vec3(1, 0.5f, 10));
    EXPECT_EQ(v[2].uv, Vec2(1, 0));
    EXPECT_EQ(v[0].color, s.color);

    s.flipX = true;
    s.flipY = true;
    build();
    // A flip changes the texture coordinates and leaves the corners in place: the bottom left
    // corner now reads (1, 0), where it read (0, 1) before.
    EXPECT_EQ(queue.spriteVertices()[0].uv, Vec2(1, 0));
    EXPECT_EQ(queue.spriteVertices()[2].uv, Vec2(0, 1));
}

// The 30 boxes make one batch and the ball another. With the joined interface commands that is
// three calls for 31 instances.
TEST(RendererStats, CountDrawCallsLikeAWindowWould) {
    test::TestWorld tw;
    tw->addSystem<Renderer>(std::make_unique<NullRenderDevice>(640, 480));
    tw.add<Camera>("cam");
    for (int i = 0; i < 30; ++i)
        tw.add<MeshRenderer>("box").transform().setPosition(Vec3(i % 3, 0, 10));
    tw.add<MeshRenderer>("ball").mesh = PrimitiveMesh::Sphere;
    // Reaches the ball as the last renderer in the list, since it was added after the boxes.
    tw.world().findComponents<MeshRenderer>().back()->transform().setPosition(Vec3(0, 0, 5));

    UiDrawList ui;
    ui.vertices.resize(6);
    ui.commands = {{nullptr, 0, 3}, {nullptr, 3, 3}};  // neighbours: one call
    Renderer& renderer = *tw->system<Renderer>();
    // The renderer receives a pointer to the local list, so the list must stay alive while frames
    // run, and later edits to it show in the next frame.
    renderer.setUiSource([&] { return &ui; });
    tw.frame();
    EXPECT_EQ(renderer.stats().batches, 2);
    EXPECT_EQ(renderer.stats().instances, 31);
    EXPECT_EQ(renderer.stats().drawCalls, 3);
    EXPECT_EQ(renderer.stats().frames, 1);

    tw.add<Environment>("sky");  // a gradient costs one full-screen pass
    tw.frame();
    // The two batches, the interface and the sky. The count is for the latest frame and does not
    // add up over both.
    EXPECT_EQ(renderer.stats().drawCalls, 4);
}

// The list has 20 vertices. Preparing it cuts each command to whole triangles inside the list,
// drops what is left empty, and joins neighbours that share an image and follow on without a gap.
TEST(UiCommands, AreClippedToTheVerticesAndJoinedWhereTheyCanBe) {
    UiImageData atlas, sprite;
    UiDrawList ui;
    ui.vertices.resize(20);
    ui.commands = {
        {nullptr, 0, 3},          {nullptr, 3, 3},  // joined
        {&atlas, 6, 3},           {&atlas, 12, 3},  // same image but not adjacent: two calls
        {&sprite, 15, 0},                           // empty
        {&sprite, 15, 4},                           // trimmed to one triangle
        {&sprite, 18, 9},          // runs past the end: 2 vertices left, none drawn
        {&atlas, 4000000000u, 3},  // starts past the end
    };
    std::vector<UiDrawCommand> out;
    RenderDevice::prepareUi(ui, out);
    // What remains is the joined pair, the two atlas calls and one sprite triangle. Of the last
    // two commands one has 20 - 18 = 2 vertices left, too few for a triangle, and the other starts
    // far beyond the list.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].image, nullptr);
    EXPECT_EQ(out[0].vertexCount, 6u);
    EXPECT_EQ(out[1].firstVertex, 6u);
    EXPECT_EQ(out[2].firstVertex, 12u);
    EXPECT_EQ(out[3].image, &sprite);
    EXPECT_EQ(out[3].vertexCount, 3u);
    // The rule a device relies on: no prepared command reads past the vertices.
    for (const UiDrawCommand& c : out)
        EXPECT_LE(c.firstVertex + c.vertexCount, ui.vertices.size());
}

// Two triangles over the rectangle (x0, y0)-(x1, y1), split along one diagonal, in one colour.
void quad(UiDrawList& ui, Vec2 a, Vec2 b, Vec4 color) {
    // The corners run around the rectangle from a, and the indices split it along the diagonal
    // from a to b. Each call appends six vertices, so the n-th rectangle, counted from 0, starts
    // at vertex 6 * n.
    const Vec2 c[4] = {a, Vec2(b.x, a.y), b, Vec2(a.x, b.y)};
    for (int i : {0, 1, 2, 0, 2, 3})
        ui.vertices.push_back(UiVertex{c[i], Vec2(0), color});
}

// Leaving out what lies underneath is right only if the cover hides every pixel: it must reach all
// four edges, have an alpha of exactly 1, have a colour made of numbers, and use no image, whose
// own pixels might let something through.
TEST(UiCommands, AnOpaqueFlatRectangleOverThePictureHidesWhatIsUnderIt) {
    constexpr int kW = 640, kH = 480;
    const Vec4 solid(0.1f, 0.2f, 0.3f, 1);
    UiImageData picture;
    struct Case {
        const char* what;
        Vec2 from, to;
        Vec4 color;
        const UiImageData* image;
        bool hides;
    };
    // The second case overshoots all four edges and still hides; a single missing pixel on one
    // side is enough to refuse.
    const Case cases[] = {
        {"exactly the picture", Vec2(0), Vec2(kW, kH), solid, nullptr, true},
        {"past its edges", Vec2(-50), Vec2(kW + 9, kH + 1), solid, nullptr, true},
        {"one pixel short", Vec2(0), Vec2(kW - 1, kH), solid, nullptr, false},
        {"starting one pixel in", Vec2(0, 1), Vec2(kW, kH), solid, nullptr, false},
        {"nearly opaque", Vec2(0), Vec2(kW, kH), Vec4(0.1f, 0.2f, 0.3f, 0.99f), nullptr, false},
        {"not a number", Vec2(0), Vec2(kW, kH), Vec4(NAN, 0, 0, 1), nullptr, false},
        {"from a picture", Vec2(0), Vec2(kW, kH), solid, &picture, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiDrawList ui;
        quad(ui, Vec2(10), Vec2(20), Vec4(1));              // under it
        quad(ui, c.from, c.to, c.color);                    // the cover, or not quite
        quad(ui, Vec2(30), Vec2(40), Vec4(0, 1, 0, 0.5f));  // over it
        // The first two commands share the null image, so they are joined into one of 12 vertices.
        // The cover then has to be found inside a command and not only at the start of one.
        ui.commands = {{nullptr, 0, 6}, {c.image, 6, 6}, {&picture, 12, 6}};
        std::vector<UiDrawCommand> out;
        RenderDevice::prepareUi(ui, out);
        // dropHiddenUi edits the list in place, so the number of commands before it is kept for
        // comparison.
        const std::vector<UiDrawCommand> all = out;
        EXPECT_EQ(RenderDevice::dropHiddenUi(ui, kW, kH, out), c.hides);
        if (!c.hides) {
            ASSERT_EQ(out.size(), all.size()) << "nothing left out";
            continue;
        }
        // The first command joined what was under and the cover; it now starts at the cover.
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].firstVertex, 6u);
        EXPECT_EQ(out[0].vertexCount, 6u);
        EXPECT_EQ(out[1].image, &picture);
    }
}

// Two triangles cover the rectangle only when they are the two halves of the same diagonal,
// whichever diagonal that is and in whatever direction they are wound.
TEST(UiCommands, OnlyBothHalvesOfTheRectangleHideIt) {
    constexpr int kW = 64, kH = 48;
    const Vec2 c[4] = {Vec2(0, 0), Vec2(kW, 0), Vec2(kW, kH), Vec2(0, kH)};
    struct Case {
        const char* what;
        std::array<int, 6> corners;
        bool hides;
    };
    // Halves of two different diagonals overlap and leave a quarter open: 0, 1, 2 with 1, 2, 3
    // misses the part along the left edge. A triangle with a repeated corner has no area at all.
    const Case cases[] = {
        {"split along one diagonal", {0, 1, 2, 0, 2, 3}, true},
        {"split along the other", {1, 2, 3, 1, 3, 0}, true},
        {"wound the other way", {2, 1, 0, 3, 2, 0}, true},
        {"the same half twice", {0, 1, 2, 2, 1, 0}, false},
        {"halves of two diagonals", {0, 1, 2, 1, 2, 3}, false},
        {"a corner twice in one", {0, 0, 2, 0, 2, 3}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        UiDrawList ui;
        for (int i : k.corners)
            ui.vertices.push_back(UiVertex{c[i], Vec2(0), Vec4(1)});
        ui.commands = {{nullptr, 0, 6}};
        std::vector<UiDrawCommand> out;
        RenderDevice::prepareUi(ui, out);
        EXPECT_EQ(RenderDevice::dropHiddenUi(ui, kW, kH, out), k.hides);
    }
    // A vertex off the rectangle's corners.
    UiDrawList ui;
    quad(ui, Vec2(0), Vec2(kW, kH), Vec4(1));
    // The top right corner slides to the middle of the top edge, which opens a gap there although
    // the other vertices still touch all four sides.
    ui.vertices[1].position = Vec2(kW / 2, 0);
    ui.commands = {{nullptr, 0, 6}};
    std::vector<UiDrawCommand> out;
    RenderDevice::prepareUi(ui, out);
    EXPECT_FALSE(RenderDevice::dropHiddenUi(ui, kW, kH, out));
}

// An opaque panel over the whole 640 x 480 picture makes the sky and the boxes invisible, so their
// calls are saved. The interface list is the same in both frames but for one vertex's alpha.
TEST(RendererStats, AFrameUnderALoadingPanelCostsOnlyThePanel) {
    test::TestWorld tw;
    tw->addSystem<Renderer>(std::make_unique<NullRenderDevice>(640, 480));
    tw.add<Camera>("cam");
    tw.add<Environment>("sky");
    for (int i = 0; i < 5; ++i)
        tw.add<MeshRenderer>("box").transform().setPosition(Vec3(i, 0, 10));
    UiDrawList ui;
    UiImageData bar;
    quad(ui, Vec2(0), Vec2(640, 480), Vec4(0, 0, 0, 1));
    quad(ui, Vec2(100), Vec2(200, 120), Vec4(1));
    // The bar has an image of its own, so it cannot be joined to the panel and costs a second
    // call.
    ui.commands = {{nullptr, 0, 6}, {&bar, 6, 6}};
    Renderer& renderer = *tw->system<Renderer>();
    renderer.setUiSource([&] { return &ui; });
    tw.frame();
    EXPECT_EQ(renderer.stats().drawCalls, 2) << "the panel and its bar";
    EXPECT_EQ(renderer.stats().instances, 5) << "the queue is still built";

    // One corner is enough: colour is blended across the triangles, so the panel is no longer
    // opaque everywhere and the scene has to be drawn again.
    ui.vertices[0].color.w = 0.5f;  // the city shows through
    tw.frame();
    EXPECT_EQ(renderer.stats().drawCalls, 1 + 1 + 2) << "sky, boxes, panel and bar";
}

}  // namespace
}  // namespace sb
