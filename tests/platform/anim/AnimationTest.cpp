// Clip playback by name for clip-based characters.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/anim/Animation.h"
#include "support/TestWorld.h"

namespace sb {
namespace {

// Content that does not fit gives a null clip and a test failure showing the parser's reason. The
// check does not stop the test, so the null is still returned to the caller.
std::shared_ptr<AnimationClip> clip(const char* text) {
    std::string err;
    auto c = AnimationClip::fromJson(nlohmann::json::parse(text), err);
    EXPECT_TRUE(c) << err;
    return c;
}

// A body with one leg and two clips that turn it. "run" swings the leg from 0 to 40 degrees and
// back in a looping second, while "idleffff" holds a single key at 5 degrees, so the leg's x angle
// tells which clip posed it.
struct Leopard {
    test::TestWorld tw;
    SceneObject& body = tw.object("leopard");
    SceneObject& leg = tw.object("leg", &body);
    Animation& anim = body.add<Animation>();
    Leopard() {
        anim.addClip(clip(R"({"name": "run", "length": 1, "loop": true, "tracks": [
            {"path": "leg", "property": "rotation", "keys": [[0, 0], [0.5, 40], [1, 0]]}]})"));
        anim.addClip(clip(R"({"name": "idleffff", "tracks": [
            {"path": "leg", "property": "rotation", "keys": [[0, 5]]}]})"));
        tw.frame();
    }
    float legX() const { return math::eulerAngles(leg.transform().localRotation()).x; }
};

TEST(Animation, PlayByNameSwitchesClipsAndKeepsARunningOne) {
    Leopard l;
    EXPECT_TRUE(l.anim.play("run"));
    l.tw.seconds(0.25);
    EXPECT_TRUE(l.anim.isPlaying("run"));
    // A quarter second is halfway to the 40 degree key at 0.5, hence 20. The margin covers
    // stepping in whole frames.
    EXPECT_NEAR(l.legX(), 20, 2);
    float t = l.anim.time();
    EXPECT_TRUE(l.anim.play("run")) << "playing the running clip again keeps its phase";
    EXPECT_EQ(l.anim.time(), t);
    l.anim.play("idleffff");
    l.tw.frame();
    EXPECT_NEAR(l.legX(), 5, 0.1f);
    EXPECT_EQ(l.anim.currentClip(), "");  // a one-key clip that does not loop is done at once
}

// A failed play() returns false and leaves the running clip alone.
TEST(Animation, UnknownClipIsIgnoredAndLogged) {
    Leopard l;
    l.anim.play("run");
    EXPECT_FALSE(l.anim.play("gallop"));
    EXPECT_TRUE(l.anim.isPlaying("run"));
    EXPECT_TRUE(l.tw.logged("Animation on leopard: play(\"gallop\"): no such clip"));
}

TEST(Animation, LoopingClipWrapsAndTrackPartsMayBeMissing) {
    test::TestWorld tw;
    SceneObject& o = tw.object("o");
    auto& anim = o.add<Animation>();
    anim.addClip(clip(R"({"name": "bob", "length": 2, "loop": true, "tracks": [
        {"path": "", "property": "position", "keys": [[0, 0,0,0], [2, 0,4,0]]},
        {"path": "missing/part", "property": "scale", "keys": [[0, 2,2,2]]}]})"));
    anim.play("bob");
    // 2.5 seconds wrap to 0.5 in the 2 second clip, a quarter of the way from 0 to 4, so y is 1.
    // The track whose part does not exist is skipped without stopping the other one.
    tw.seconds(2.5);
    EXPECT_NEAR(o.transform().localPosition().y, 1.0f, 0.1f);
}

}  // namespace
}  // namespace sb
