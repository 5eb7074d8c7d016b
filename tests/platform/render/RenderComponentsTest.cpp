// The render components as scenes declare them, the choice of the main camera, and the
// camera's projection conventions (+Z forward, +Y up, screen origin top-left).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/Reflection.h"
#include "platform/render/Camera.h"
#include "platform/render/Environment.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

// Fields that hold no references need nothing from the loader.
struct NoContext : LoadContext {
    // Failing with a message, not just null, means a field that did ask for an object here would
    // have a reason to report.
    SceneObject* resolveObject(std::string_view, std::string& error) const override {
        error = "no objects here";
        return nullptr;
    }
    std::shared_ptr<void> loadAsset(std::type_index, std::string_view,
                                    std::string& error) const override {
        error = "no assets here";
        return nullptr;
    }
};

// Loads one field the way the scene loader does; returns the loader's complaint.
std::string loadField(Component& c, const char* type, const char* field, const char* json) {
    // An empty return means success. Both lookups answer with text of their own, so a mistyped
    // type or field name fails a comparison with "" and never reaches a null pointer.
    const TypeInfo* info = TypeRegistry::get().find(type);
    if (!info) return "type not registered";
    const FieldInfo* f = info->field(field);
    if (!f) return "field not registered";
    // The text must be valid JSON, since parse throws on a syntax error. Only a well-formed value
    // of the wrong kind gets as far as the field's own check.
    return f->load(&c, nlohmann::json::parse(json), NoContext{});
}

TEST(RenderComponents, AreRegisteredForScenes) {
    for (const char* name : {"Camera", "Light", "MeshRenderer", "Environment"}) {
        const TypeInfo* info = TypeRegistry::get().find(name);
        // Stops the test at the first unregistered name, because the next lines dereference info.
        ASSERT_NE(info, nullptr) << name;
        EXPECT_TRUE(info->create) << name << " cannot be built from a file";
        EXPECT_NE(info->field("enabled"), nullptr) << name << " cannot be switched off";
    }
}

TEST(MeshRendererLoading, ReadsMeshByNameAndMaterialsInBothForms) {
    test::TestWorld tw;
    auto& r = tw.add<MeshRenderer>("box");
    // The inner quotes belong to the raw string, so the field receives the JSON string "capsule"
    // and not a bare word.
    EXPECT_EQ(loadField(r, "MeshRenderer", "mesh", R"("capsule")"), "");
    EXPECT_EQ(r.mesh, PrimitiveMesh::Capsule);
    // The first entry is a bare colour of three numbers; the second is an object naming its colour
    // and emission separately.
    EXPECT_EQ(loadField(r, "MeshRenderer", "materials",
                        R"([[1, 0, 0], {"color": [0, 1, 0, 0.5], "emission": [1, 1, 0]}])"),
              "");
    // Must hold before the lines below, which dereference material(0) and material(1) without a
    // null check.
    ASSERT_EQ(r.materialCount(), 2);
    EXPECT_EQ(r.material(0)->color, Vec4(1, 0, 0, 1));  // alpha defaults to opaque
    EXPECT_EQ(r.material(1)->color, Vec4(0, 1, 0, 0.5f));
    EXPECT_EQ(r.material(1)->emission, Vec3(1, 1, 0));
    EXPECT_TRUE(r.material(1)->transparent());
}

// Each case pairs a bad value with a piece of text the complaint must contain, so that whoever
// wrote the scene can find the mistake: the wrong word, the unknown key, or the index of the bad
// entry.
TEST(MeshRendererLoading, RejectsWhatItCannotDraw) {
    struct Case {
        const char* field;
        const char* json;
        const char* mentions;
    };
    // A colour of two numbers and an emission of five are both refused, while the test above loads
    // colours of three and four numbers. For the short colour the complaint has to name its place
    // in the list, "[0]".
    const Case cases[] = {
        {"mesh", R"("teapot")", "teapot"},
        {"mesh", R"(3)", "expected one of"},
        {"materials", R"([[1, 0]])", "[0]"},
        {"materials", R"([{"colour": [1, 0, 0]}])", "colour"},
        {"materials", R"([{"color": [1, 0, "x"]}])", "color"},
        {"materials", R"([{"emission": [1, 0, 0, 1, 1]}])", "emission"},
        {"materials", R"("red")", "array"},
    };
    for (const Case& c : cases) {
        // A new world for each case, so the checks for an unchanged renderer start from the
        // defaults: a cube with one material.
        test::TestWorld tw;
        auto& r = tw.add<MeshRenderer>("box");
        std::string err = loadField(r, "MeshRenderer", c.field, c.json);
        EXPECT_NE(err.find(c.mentions), std::string::npos) << c.json << " gave: " << err;
        EXPECT_EQ(r.mesh, PrimitiveMesh::Cube) << "a rejected value must change nothing";
        EXPECT_EQ(r.materialCount(), 1) << c.json;
    }
}

TEST(MeshRendererMaterials, SecondMaterialIsAddressableAndOutOfRangeGivesNull) {
    test::TestWorld tw;
    auto& r = tw.add<MeshRenderer>("building");
    r.materials = {Material{Vec4(1, 1, 1, 1)}, Material{Vec4(0.5f, 0.2f, 0.1f, 1)}};
    ASSERT_NE(r.material(1), nullptr);
    // material() points into the renderer's own list and does not return a copy, so this write
    // shows up in r.materials[1] on the next line.
    r.material(1)->color = Vec4(0, 0, 1, 1);
    EXPECT_EQ(r.materials[1].color, Vec4(0, 0, 1, 1));
    // With two materials the valid indices are 0 and 1. The index equal to the count and a
    // negative one must both give null.
    EXPECT_EQ(r.material(2), nullptr);
    EXPECT_EQ(r.material(-1), nullptr);

    r.materials.clear();
    // With an empty list even index 0 is out of range, and color() falls back to all zeros instead
    // of reading a missing element.
    EXPECT_EQ(r.material(0), nullptr);
    EXPECT_EQ(r.color(), Vec4(0));
    r.setColor(Vec4(1, 0, 0, 1));  // brings back a first material
    ASSERT_EQ(r.materialCount(), 1);
    EXPECT_EQ(r.material(0)->color, Vec4(1, 0, 0, 1));
}

// Goes through the registered fields rather than the C++ members. Assigning "color" writes to the
// first material, and "materials" reads back as a list whose entries can be taken as colours.
TEST(MeshRendererMaterials, AutomationReadsAndWritesColours) {
    test::TestWorld tw;
    auto& r = tw.add<MeshRenderer>("box");
    const TypeInfo* info = TypeRegistry::get().find("MeshRenderer");
    const FieldInfo* color = info->field("color");
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->assign(&r, Value(Vec4(0, 1, 0, 1))), "");
    EXPECT_EQ(r.materials[0].color, Vec4(0, 1, 0, 1));
    const FieldInfo* materials = info->field("materials");
    Value v = materials->get(&r);
    // The list pointer is dereferenced on the next line, so a value of another kind has to end the
    // test here.
    ASSERT_TRUE(v.is<Value::List>());
    EXPECT_EQ(*v.as<Value::List>()->at(0).as<Vec4>(), Vec4(0, 1, 0, 1));
}

TEST(MainCamera, PrefersTheTaggedCameraThenTheFirstEnabledOne) {
    test::TestWorld tw;
    EXPECT_EQ(Camera::main(tw.world()), nullptr);

    auto& first = tw.add<Camera>("first");
    auto& tagged = tw.add<Camera>("tagged");
    // Neither camera is tagged yet, so the one added first wins.
    EXPECT_EQ(Camera::main(tw.world()), &first);

    tagged.object().setTag("MainCamera");
    EXPECT_EQ(Camera::main(tw.world()), &tagged);

    tagged.setEnabled(false);  // a switched-off tagged camera does not count
    EXPECT_EQ(Camera::main(tw.world()), &first);

    tagged.setEnabled(true);
    // The two ways of dropping out are mixed here: the tagged camera is enabled on an inactive
    // object, the other is disabled on an active one. Neither counts, so there is no main camera.
    tagged.object().setActive(false);
    first.setEnabled(false);
    EXPECT_EQ(Camera::main(tw.world()), nullptr);

    // Cameras below the roots count too.
    SceneObject& rig = tw.object("rig");
    // The only usable camera left is an untagged child, so the search has to go below the root
    // objects to find it.
    auto& nested = tw.object("eye", &rig).add<Camera>();
    EXPECT_EQ(Camera::main(tw.world()), &nested);
}

TEST(MainCamera, FollowsCamerasThatComeAndGoAmongOtherObjects) {
    test::TestWorld tw;
    SceneObject& early = tw.object("early");
    auto& first = tw.add<Camera>("first");
    EXPECT_EQ(Camera::main(tw.world()), &first);
    // Rubble between two lookups: many objects, none a camera.
    for (int i = 0; i < 20; ++i)
        tw.add<MeshRenderer>("block" + std::to_string(i));
    // The added renderers must neither hide the camera found before nor change the choice.
    EXPECT_EQ(Camera::main(tw.world()), &first);

    SceneObject& rig = tw.object("rig");
    auto& tagged = tw.object("eye", &rig).add<Camera>();
    tagged.object().setTag("MainCamera");
    EXPECT_EQ(Camera::main(tw.world()), &tagged);
    // Destroying the parent takes the tagged camera below it along, so the choice falls back to
    // the untagged one at once.
    tw->destroy(rig);
    EXPECT_EQ(Camera::main(tw.world()), &first);  // gone in its frame already
    tw.frame();
    EXPECT_EQ(Camera::main(tw.world()), &first);

    // Added last, but earlier in load order than the one that was first.
    auto& before = early.add<Camera>();
    // Its object was created before first's, so object order decides here and not the order in
    // which the components were added.
    EXPECT_EQ(Camera::main(tw.world()), &before);
    before.setEnabled(false);
    EXPECT_EQ(Camera::main(tw.world()), &first);
    // Switched on again so that the destruction below, and not the disabled flag, is what takes
    // this camera out of the choice.
    before.setEnabled(true);
    tw->destroy(early);
    tw.frame();
    EXPECT_EQ(Camera::main(tw.world()), &first);
    tw->destroy(first.object());
    tw.frame();
    EXPECT_EQ(Camera::main(tw.world()), nullptr);
}

TEST(CameraProjection, ForwardIsTheScreenCentreAndUpIsTheTop) {
    test::TestWorld tw;
    auto& cam = tw.add<Camera>("cam");
    cam.transform().setPosition(Vec3(10, 2, -5));
    cam.transform().setEulerAngles(Vec3(0, 90, 0));  // now looking along world +X
    const Vec2 screen(1280, 720);

    // The target lies 10 units straight ahead, so it lands on the centre of the screen, (640,
    // 360), and z returns the distance along the view.
    Vec3 ahead = cam.worldToScreenPoint(Vec3(20, 2, -5), screen);
    EXPECT_NEAR(ahead.x, 640, 1e-2);
    EXPECT_NEAR(ahead.y, 360, 1e-2);
    EXPECT_NEAR(ahead.z, 10, 1e-4);

    Vec3 above = cam.worldToScreenPoint(Vec3(20, 5, -5), screen);
    // The screen's origin is at the top, so a higher point has a smaller y.
    EXPECT_LT(above.y, 360);
    // Turned to face +X, the camera's right is world -Z.
    Vec3 right = cam.worldToScreenPoint(Vec3(20, 2, -8), screen);
    EXPECT_GT(right.x, 640);
    Vec3 behind = cam.worldToScreenPoint(Vec3(0, 2, -5), screen);
    // A negative z is how a caller can tell a point behind the camera from one in front.
    EXPECT_LT(behind.z, 0);
}

TEST(CameraProjection, FieldOfViewAndOrthographicSizeSpanTheScreenHeight) {
    test::TestWorld tw;
    auto& cam = tw.add<Camera>("cam");
    const Vec2 screen(800, 400);
    cam.fieldOfView = 90;  // half-angle 45 degrees: at distance d the top edge is d up
    EXPECT_NEAR(cam.worldToScreenPoint(Vec3(0, 7, 7), screen).y, 0, 1e-2);
    // At depth 7 the half-height is 7, and 800 / 400 makes the half-width 14, so x = 14 falls on
    // the right edge.
    EXPECT_NEAR(cam.worldToScreenPoint(Vec3(14, 0, 7), screen).x, 800, 1e-2);  // aspect 2

    cam.orthographic = true;
    // The size is half the view's height: 3 units up reaches the top edge and, at aspect 2, 6
    // units sideways reaches the side, at depth 1 as well as at depth 50.
    cam.orthographicSize = 3;
    for (float distance : {1.0f, 50.0f}) {
        EXPECT_NEAR(cam.worldToScreenPoint(Vec3(0, 3, distance), screen).y, 0, 1e-2);
        EXPECT_NEAR(cam.worldToScreenPoint(Vec3(-6, -3, distance), screen).x, 0, 1e-2);
    }
}

TEST(CameraProjection, NonsenseSettingsStillGiveFiniteMatrices) {
    test::TestWorld tw;
    auto& cam = tw.add<Camera>("cam");
    struct Case {
        float fov, nearClip, farClip, orthoSize, aspect;
        bool ortho;
    };
    // Covers a zero and an over-wide angle, a near plane beyond or equal to the far one, a zero or
    // negative aspect, a zero orthographic size, and values that are not finite, in both
    // projections.
    const Case cases[] = {
        {0, 0.3f, 1000, 5, 1.7f, false},
        {60, 5, 1, 5, 1.7f, false},
        {60, 0, 0, 5, 0, false},
        {200, -1, 10, 5, -3, false},
        {60, 0.3f, 1000, 0, 1.7f, true},
        {60, 1, 1, 5, 1.7f, true},
        {NAN, NAN, INFINITY, NAN, NAN, true},
        {NAN, NAN, INFINITY, NAN, NAN, false},
    };
    for (const Case& c : cases) {
        cam.fieldOfView = c.fov;
        cam.nearClip = c.nearClip;
        cam.farClip = c.farClip;
        cam.orthographicSize = c.orthoSize;
        cam.orthographic = c.ortho;
        Mat4 p = cam.projectionMatrix(c.aspect);
        // Only finiteness is asked of the 16 elements. What such a camera shows is left open.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                ASSERT_TRUE(std::isfinite(p[i][j]))
                    << "fov " << c.fov << " near " << c.nearClip << " far " << c.farClip;
    }
}

TEST(LightDirection, FollowsTheObjectsForwardAxis) {
    test::TestWorld tw;
    auto& light = tw.add<Light>("sun");
    light.transform().setEulerAngles(Vec3(90, 0, 0));  // pitched down
    // A positive pitch of 90 degrees turns +Z into -Y.
    EXPECT_NEAR(light.direction().y, -1, 1e-5);
}

}  // namespace
}  // namespace sb
