#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace sb::test {

// Every registered class-wide value at its start value: made before a test world, so that
// nothing the world starts sees an earlier test's values, and again once the world is gone,
// for the plain tests that run after it.
struct FreshClassState {
    FreshClassState();
    ~FreshClassState();
    FreshClassState(const FreshClassState&) = delete;
    FreshClassState& operator=(const FreshClassState&) = delete;
};

// A world for tests: fixed seed, fixed frame time (1/60 s unless told otherwise), log capture,
// class-wide state at its start values, and helpers to build objects in code and step time.
class TestWorld {
  public:
    static constexpr uint64_t kSeed = 12345;
    explicit TestWorld(float frameTime = 1.0f / 60.0f);

    World& world() { return world_; }
    World* operator->() { return &world_; }
    Scene& scene() { return *scene_; }

    // A root object (or a child of `parent`) in the test scene, active.
    SceneObject& object(std::string name, SceneObject* parent = nullptr);
    template <class T, class... Args>
    T& add(std::string name, Args&&... args) {
        return object(std::move(name)).add<T>(std::forward<Args>(args)...);
    }

    void frame() { world_.frame(frameTime_); }
    void frames(int n);
    // Steps whole frames until at least `s` more seconds of unscaled time have passed.
    void seconds(double s);
    float frameTime() const { return frameTime_; }

    const LogCapture& log() const { return log_; }
    bool logged(std::string_view line) const { return log_.contains(line); }

  private:
    LogCapture log_;
    FreshClassState fresh_;  // before the world: put back after the world has gone
    World world_;
    Scene* scene_;
    float frameTime_;
};

// Absolute path of a file below tests/fixtures/.
std::string fixture(std::string_view relative);
// Absolute path of the repository's content/ folder (the hand-made content).
std::string contentDir();
// Absolute path of the content the build generated (sprites, sounds, the city scenes).
std::string generatedContentDir();
// The game's content roots as the game searches them: the generated, then the hand-made.
std::vector<std::filesystem::path> contentRoots();

}  // namespace sb::test
