#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/content/ContentError.h"
#include "platform/core/World.h"

namespace sb {

class Prefab;

// The templates of one World: each prefab file used is built once into a hidden scene (never
// running, invisible to lookups) and copied from there with World::instantiate, which is much
// cheaper than building from the file again and keeps every copy's references inside it.
class PrefabLibrary : public WorldSystem {
  public:
    static PrefabLibrary& of(World& world);
    explicit PrefabLibrary(World& world) : world_(world) {}
    ~PrefabLibrary() override;

    // The template of a prefab file (reading the file if need be); null with `error` when
    // the file does not load or is not valid content.
    SceneObject* templateFor(std::string_view path, ContentError& error,
                             std::shared_ptr<Prefab>* prefabOut = nullptr);
    SceneObject* templateFor(const std::shared_ptr<Prefab>& prefab, ContentError& error);

    // True while the template of `prefab` is being built (a prefab that names itself).
    bool isBuilding(const Prefab& prefab) const;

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
        SceneObject* root;
    };
    World& world_;
    std::vector<Entry> built_;
    std::unordered_map<const Prefab*, size_t> index_;
    std::vector<const Prefab*> building_;
    uint64_t generation_ = 0;
};

}  // namespace sb
