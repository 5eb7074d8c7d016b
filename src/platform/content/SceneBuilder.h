#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/ContentError.h"
#include "platform/content/PrefabLibrary.h"

namespace sb {

class Component;
class Prefab;
class Scene;
class SceneObject;
class World;
struct FieldInfo;
struct TypeInfo;

// Builds one scene or prefab file into a hidden scene of a World, in four phases:
//   1. read and parse the file, list its objects depth-first;
//   2. make the objects and their components (prefab instances are copies of templates);
//   3. load every field, so that a reference may point at an object later in the file;
//   4. check that every required reference is set.
// The first fault stops the build and frees everything it made: a failed build leaves no trace
// in the World. The work runs in steps, so that an asynchronous load can spread it over frames.
//
// A scene file is {"objects": [object...]}; a prefab file is one object. An object is
//   {"name", "tag", "layer", "active", "position", "rotation" (Euler), "scale",
//    "components": [{"type": "ClassName", field: value...}], "children": [object...]}
// or an instance of a prefab:
//   {"prefab": "prefabs/x.json", and optionally "name", "tag", "layer", "active",
//    "position", "rotation", "scale", "components" and "children" added to its root, and
//    "overrides": {"./path/in/prefab": {"active": false, "Type" or "Type#2": {field: value}}}}
// Object references are paths: "/Root/Child" from the top of the file, or relative to the
// object that holds the field ("./child", "../sibling", "."). A key "//" is a comment.
class SceneBuilder {
  public:
    // A scene file, `path` relative to the content folder.
    SceneBuilder(World& world, std::string path, std::string sceneName, int buildIndex);
    // The template of a prefab; what it makes is charged to `budget` when it is built for a
    // load, else to a budget of its own.
    SceneBuilder(World& world, std::shared_ptr<Prefab> prefab, LoadBudget* budget = nullptr);
    ~SceneBuilder();
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    // Does about `budget` units of work (an object, a component); true once finished.
    bool step(int budget);
    bool run();  // all of it; true when the build succeeded
    bool finished() const { return phase_ == Phase::Done; }
    bool ok() const { return finished() && error_.empty(); }
    const ContentError& error() const { return error_; }
    // Share of the work done, 0 to 1.
    float progress() const;

    // After a successful build: the hidden scene, which the caller now owns (shows, starts or
    // discards). Until it is taken, the builder discards it when it goes away.
    Scene* takeScene();
    // The World is going away and frees everything itself: touch nothing on the way out.
    void forget();
    Scene* scene() const { return scene_; }
    SceneObject* root() const;  // a prefab's root object
    const std::string& path() const { return path_; }
    size_t objectCount() const { return entries_.size(); }
    // What this build made itself, prefab copies included, the templates it built aside not:
    // for a prefab, what each copy of it makes.
    size_t madeObjects() const { return madeObjects_; }
    size_t madeComponents() const { return madeComponents_; }
    // Prefab files inside one another in what was built: 1 + the deepest prefab a prefab
    // places or names; for a scene, the deepest prefab it uses.
    int prefabDepth() const { return prefab_ ? innerDepth_ + 1 : innerDepth_; }

    static constexpr int kMaxDepth = 128;
    // One load makes at most this many objects and components, counting every prefab copy and
    // the templates built on the way (the city makes about 7,600 objects, and fewer
    // components): past that, content is prefabs multiplying one another, and is stopped
    // before it takes the memory.
    static constexpr size_t kMaxObjects = 200'000;
    static constexpr size_t kMaxComponents = 400'000;
    // Prefabs placing or naming prefabs, at most this many files deep.
    static constexpr int kMaxPrefabDepth = 16;

  private:
    enum class Phase { Parse, Build, Fields, Check, Done };
    struct Entry {
        const nlohmann::json* def;
        int parent;  // entry index, -1 for a root of the file
        int slot;    // index in the parent's "children" (or in "objects"); -1 for a prefab
        SceneObject* object = nullptr;
    };
    struct Pending {
        Component* component;
        const nlohmann::json* fields;
        int entry;
        int index;                 // in the entry's "components"; -1 for an override
        std::string overridePath;  // JSON pointer of an override's fields
    };
    class Context;

    // Spells out the JSON pointer of a place in the file, only when a message needs it. It
    // refers to the caller's callable, which outlives the call it is passed to: unlike a
    // std::function, passing one per component allocates nothing.
    class PathFn {
      public:
        template <class F, class = std::enable_if_t<!std::is_same_v<F, PathFn>>>
        PathFn(const F& f)
            : fn_(&f), call_([](const void* fn) { return (*static_cast<const F*>(fn))(); }) {}
        std::string operator()() const { return call_(fn_); }

      private:
        const void* fn_;
        std::string (*call_)(const void*);
    };

    void parse();
    bool list(const nlohmann::json& def, int parent, int slot);
    std::string jsonPathOf(int parent, int slot) const;
    std::string jsonPathOf(size_t index) const;  // of an entry
    void buildEntry(size_t index);
    bool checkObjectKeys(size_t index, bool instance);
    bool applyObjectFields(SceneObject& o, const nlohmann::json& def, const PathFn& jsonPath);
    bool addComponents(Entry& e, size_t index);
    bool applyOverrides(Entry& e, size_t index);
    // Every key names a settable field ("type" is the component's class when `typeKey`).
    bool checkFieldNames(const TypeInfo& type, const nlohmann::json& fields, const PathFn& jsonPath,
                         bool typeKey);
    void loadFields(Pending& p);
    void checkRequired();
    std::string componentPath(const Pending& p) const;
    void fail(std::string jsonPath, std::string message);
    // Counts what is about to be made against the load's limits; false (failed) past them.
    // `placed` is the prefab whose copy makes it, "" for one object or component.
    bool charge(size_t objects, size_t components, const std::string& placed,
                const PathFn& jsonPath);
    // A prefab of `depth` used by this build; false (failed) when that nests too deep.
    bool useDepth(int depth, const std::string& placed, const PathFn& jsonPath);
    std::string tooDeep(int depth, const std::string& placed) const;
    void discard();

    World& world_;
    std::string path_;
    std::string sceneName_;
    int buildIndex_;
    std::shared_ptr<Prefab> prefab_;
    nlohmann::json doc_;
    const nlohmann::json* top_ = nullptr;

    Phase phase_ = Phase::Parse;
    ContentError error_;
    Scene* scene_ = nullptr;
    bool taken_ = false;
    size_t templateCheckpoint_ = 0;

    std::vector<Entry> entries_;
    std::vector<Pending> pending_;
    size_t next_ = 0;
    LoadBudget ownBudget_;
    LoadBudget* budget_;
    size_t madeObjects_ = 0;
    size_t madeComponents_ = 0;
    int innerDepth_ = 0;
    // Templates already looked up in this build, by the prefab path as the file writes it.
    std::unordered_map<std::string, PrefabLibrary::Template> templates_;
    uint64_t templatesGeneration_ = 0;
    std::unique_ptr<Context> context_;
};

}  // namespace sb
