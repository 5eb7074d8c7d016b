#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/core/World.h"

namespace sb {

class Prefab;

// What one load has made so far, shared with the builds of the templates it needs on the way,
// so that prefabs placing prefabs cannot multiply past the limits of SceneBuilder.
struct LoadBudget {
    size_t objects = 0;
    size_t components = 0;
};

// The templates of one World: each prefab file used is built once into a hidden scene (never
// running, invisible to lookups) and copied from there with World::instantiate, which is much
// cheaper than building from the file again and keeps every copy's references inside it.
class PrefabLibrary : public WorldSystem {
  public:
    static PrefabLibrary& of(World& world);
    explicit PrefabLibrary(World& world) : world_(world) {}
    ~PrefabLibrary() override;

    // A built template and what one copy of it makes.
    struct Template {
        SceneObject* root = nullptr;  // null when it could not be built
        size_t objects = 0;
        size_t components = 0;
        int depth = 0;  // prefab files inside one another, this one counted (1: no others)
    };

    // The template of a prefab file (reading the file if need be); null with `error` when
    // the file does not load or is not valid content. A build made for a load charges what it
    // makes to that load's `budget`; without one it has a budget of its own.
    SceneObject* templateFor(std::string_view path, ContentError& error,
                             std::shared_ptr<Prefab>* prefabOut = nullptr);
    SceneObject* templateFor(const std::shared_ptr<Prefab>& prefab, ContentError& error);
    Template lookup(std::string_view path, ContentError& error, LoadBudget* budget,
                    std::shared_ptr<Prefab>* prefabOut = nullptr);
    Template lookup(const std::shared_ptr<Prefab>& prefab, ContentError& error, LoadBudget* budget);

    // True while the template of `prefab` is being built (a prefab that names itself).
    bool isBuilding(const Prefab& prefab) const;
    // The prefab files being built now, outermost first ("a.json > b.json"), for messages.
    std::string buildingChain() const;

    // Templates built after a checkpoint can be dropped again, so that a failed scene load
    // leaves nothing behind.
    size_t checkpoint() const { return built_.size(); }
    void rollback(size_t checkpoint);
    // Changes whenever a rollback drops templates: a template pointer found before is only
    // good while this stays the same (another load that fails may drop what this one found).
    uint64_t generation() const { return generation_; }

  private:
    struct Entry {
        std::shared_ptr<Prefab> prefab;
        Scene* scene;
        Template made;
    };
    World& world_;
    std::vector<Entry> built_;
    std::unordered_map<const Prefab*, size_t> index_;
    std::vector<const Prefab*> building_;
    uint64_t generation_ = 0;
};

}  // namespace sb
