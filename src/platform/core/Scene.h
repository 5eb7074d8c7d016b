#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sb {

class SceneObject;
class World;

// One loaded scene: its root objects in file order. While a scene is being built (loading),
// it is not running and its objects get no callbacks; start() brings them to life.
class Scene {
  public:
    Scene(World& world, std::string name, int buildIndex)
        : world_(world), name_(std::move(name)), buildIndex_(buildIndex) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    World& world() const { return world_; }
    bool running() const { return running_; }
    const std::vector<SceneObject*>& roots() const { return roots_; }

    // Root object by name, or null.
    SceneObject* findRoot(std::string_view name) const;
    // Resolves "/A/B/C" from this scene's roots (null if any step is missing).
    SceneObject* findPath(std::string_view path) const;

  private:
    friend class World;
    friend class SceneObject;

    World& world_;
    std::string name_;
    int buildIndex_;
    bool running_ = false;
    bool unloading_ = false;
    std::vector<SceneObject*> roots_;
};

}  // namespace sb
