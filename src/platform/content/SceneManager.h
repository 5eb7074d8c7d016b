#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/BuildList.h"
#include "platform/content/SceneLoadOperation.h"
#include "platform/core/World.h"

namespace sb {

class SceneBuilder;

enum class LoadMode {
    Single,    // the loaded scene replaces every loaded scene (kept objects stay)
    Additive,  // the loaded scene joins the ones already loaded
};

// Loads scenes of the build list by name or build index. A synchronous load reads and builds
// the file at once (so a bad file is reported before anything changes) and switches at the end
// of the frame; outside a frame (start-up, tools, tests) it switches at once. Loading the
// current scene again restarts it from its file. A load that fails leaves the loaded scenes as
// they were and returns false (or a failed operation); the reason is logged and lastError().
//
//   SceneManager::of(world()).loadScene("MainMenu");
//   auto op = SceneManager::of(world()).loadSceneAsync("City");
//   op->setAllowSceneActivation(false);   // ... later, when the bar is full: true
class SceneManager : public WorldSystem {
  public:
    static SceneManager& of(World& world);
    explicit SceneManager(World& world);
    ~SceneManager() override;

    // The build list; read from <content root>/build.json on first use unless set here.
    void setBuildList(BuildList list);
    const BuildList& buildList();

    bool loadScene(std::string_view name, LoadMode mode = LoadMode::Single);
    bool loadScene(int buildIndex, LoadMode mode = LoadMode::Single);
    // A scene file that need not be in the build list (tools and tests).
    bool loadSceneFile(const std::string& path, const std::string& name, int buildIndex = -1,
                       LoadMode mode = LoadMode::Single);
    std::shared_ptr<SceneLoadOperation> loadSceneAsync(std::string_view name,
                                                       LoadMode mode = LoadMode::Single);
    std::shared_ptr<SceneLoadOperation> loadSceneAsync(int buildIndex,
                                                       LoadMode mode = LoadMode::Single);
    // Unloads the loaded scene of that name (the last one loaded, if several) at the end of
    // the frame; false if none is loaded.
    bool unloadScene(std::string_view name);

    // The active scene's build index and name; -1 and "" when no scene is loaded.
    int activeBuildIndex() const;
    std::string activeSceneName() const;
    const std::string& lastError() const { return lastError_; }

    // Units of building work (an object, a component) an asynchronous load does per frame.
    void setAsyncBudget(int unitsPerFrame) { asyncBudget_ = unitsPerFrame > 0 ? unitsPerFrame : 1; }
    static constexpr int kDefaultAsyncBudget = 2000;

    void onFrameEnd(World& world) override;

  private:
    struct Request {
        std::unique_ptr<SceneBuilder> builder;  // null for an unload
        LoadMode mode = LoadMode::Single;
        std::shared_ptr<SceneLoadOperation> op;
        std::string unloadName;
    };
    struct Target {
        std::string file, name;
        int buildIndex = -1;
    };
    bool resolve(std::string_view name, Target& out);
    bool resolve(int buildIndex, Target& out);
    bool loadNow(const Target& target, LoadMode mode);
    std::shared_ptr<SceneLoadOperation> startAsync(const Target& target, bool found,
                                                   std::string name, LoadMode mode);
    void queue(Request request);
    void runQueued();
    void activate(Scene& scene, LoadMode mode);
    void unloadNow(const std::string& name);
    void reportError(const std::string& message);

    World& world_;
    BuildList buildList_;
    bool haveBuildList_ = false;
    std::vector<Request> queued_;  // built, waiting for the end of the frame
    std::vector<Request> async_;   // building over frames
    bool flushQueued_ = false;
    bool switching_ = false;
    int asyncBudget_ = kDefaultAsyncBudget;
    std::string lastError_;
};

}  // namespace sb
