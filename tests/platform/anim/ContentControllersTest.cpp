// The animation controllers in content load and behave as the game expects of them.
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/core/Assets.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

// Points the shared content root at the real content for the length of one test. The member
// initializer saves the old root before the constructor body changes it, and the destructor
// restores it even when an assertion leaves the test early.
struct ContentRoot {
    std::filesystem::path before = Assets::contentRoot();
    ContentRoot() { Assets::setContentRoots(test::contentRoots()); }
    ~ContentRoot() { Assets::setContentRoot(before); }
};

// The path and the loader's reason are part of the failure text, as several controllers are loaded
// this way.
std::shared_ptr<AnimatorController> load(const char* path) {
    std::string err;
    auto c = Assets::load<AnimatorController>(path, err);
    EXPECT_TRUE(c) << path << ": " << err;
    return c;
}

TEST(ContentControllers, RobotWalksFliesAndFires) {
    ContentRoot root;
    test::TestWorld tw(0.05f);
    SceneObject& robot = tw.object("robot");
    // The parts the clips refer to have to exist, since the test ends by requiring an empty log.
    for (const char* part : {"body", "head", "armL", "armR", "legL", "legR"})
        tw.object(part, &robot);
    auto& anim = robot.add<Animator>();
    anim.setController(load("anim/robot.json"));
    tw.frame();
    EXPECT_EQ(anim.currentState(), "idle");
    // A negative deflection must start the walk too, so the content cannot just test for a value
    // above a threshold.
    anim.setFloat("horizontal", -0.5f);
    tw.frame();
    EXPECT_EQ(anim.currentState(), "walk");
    anim.setFloat("horizontal", 0);
    tw.frame();
    EXPECT_EQ(anim.currentState(), "idle");
    anim.setTrigger("fireplay");
    tw.frame();
    EXPECT_EQ(anim.currentState(), "fire");
    // Long enough for the recoil to play out and return to "idle" without another parameter being
    // set.
    tw.seconds(0.4);
    EXPECT_EQ(anim.currentState(), "idle");
    anim.setBool("flymode", true);
    tw.frame();
    EXPECT_EQ(anim.currentState(), "fly");
    EXPECT_TRUE(tw.log().lines().empty());
}

TEST(ContentControllers, TransformationUnfoldsOnStartAndFoldsBack) {
    ContentRoot root;
    test::TestWorld tw(0.05f);
    SceneObject& robot = tw.object("Animrobot");
    SceneObject& body = tw.object("body", &robot);
    for (const char* part : {"head", "armL", "armR", "legL", "legR"})
        tw.object(part, &robot);
    auto& anim = robot.add<Animator>();
    anim.setController(load("anim/transformation.json"));
    // Set before the first frame, so the machine meets the parameter as soon as it runs.
    anim.setBool("start", true);
    tw.seconds(3);
    EXPECT_EQ(anim.currentState(), "unfold");
    EXPECT_NEAR(math::eulerAngles(body.transform().localRotation()).x, 90, 1);
    // Clearing the bool is the only signal for folding back; two seconds are enough to end in
    // "standing" with the body at its starting depth.
    anim.setBool("start", false);
    tw.seconds(2);
    EXPECT_EQ(anim.currentState(), "standing");
    EXPECT_NEAR(body.transform().localPosition().z, 0, 1e-3f);
}

TEST(ContentControllers, StartImageControllerLoads) {
    ContentRoot root;
    auto c = load("anim/startimage.json");
    // Stops here on a failed load, because the lines below dereference the pointer.
    ASSERT_TRUE(c);
    EXPECT_GE(c->parameterIndex("fadeout"), 0);
    EXPECT_GE(c->parameterIndex("fadein"), 0);
}

}  // namespace
}  // namespace sb
