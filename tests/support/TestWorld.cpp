/*
 * Gives each test a world that starts from known state and is stepped by hand. TestWorld resets
 * class-wide values before its world is built, then creates and starts one scene, into which
 * object() puts what a test needs. Time moves only through the frame calls, and seconds() is
 * turned into whole frames.
 */
#include "support/TestWorld.h"

#include <cmath>

#include "platform/core/Reflection.h"

namespace sb::test {

FreshClassState::FreshClassState() {
    TypeRegistry::get().resetClassWideState();
}

FreshClassState::~FreshClassState() {
    TypeRegistry::get().resetClassWideState();
}

TestWorld::TestWorld(float frameTime) : world_(kSeed), frameTime_(frameTime) {
    setLogEcho(false);
    scene_ = &world_.createScene("Test", 0);
    world_.startScene(*scene_);
}

SceneObject& TestWorld::object(std::string name, SceneObject* parent) {
    return world_.createObjectIn(*scene_, std::move(name), parent ? &parent->transform() : nullptr);
}

void TestWorld::frames(int n) {
    for (int i = 0; i < n; ++i)
        frame();
}

void TestWorld::seconds(double s) {
    // Round to whole frames, tolerating the float error of s / frameTime.
    int n = static_cast<int>(std::ceil(s / frameTime_ - 1e-4));
    frames(n);
}

std::string fixture(std::string_view relative) {
    return std::string(SHIFTBOT_SOURCE_DIR) + "/tests/fixtures/" + std::string(relative);
}

std::string contentDir() {
    return std::string(SHIFTBOT_SOURCE_DIR) + "/content";
}

std::string generatedContentDir() {
    return SHIFTBOT_GENERATED_CONTENT_DIR;
}

std::vector<std::filesystem::path> contentRoots() {
    return {generatedContentDir(), contentDir()};
}

}  // namespace sb::test
