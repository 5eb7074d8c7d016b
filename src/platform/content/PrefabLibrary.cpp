/*
 * Hands out prefab templates, building each on first use and keeping it for later callers. The
 * path form of lookup loads the Prefab and passes it to the other form, which returns a stored
 * template or runs a SceneBuilder. That builder calls lookup again for the prefabs its own file
 * uses, so builds nest, and building_ lists those under way to catch self-placement and too much
 * depth. rollback drops the newest templates down to an earlier checkpoint.
 */
#include "platform/content/PrefabLibrary.h"

#include <algorithm>
#include <system_error>

#include "platform/content/Prefab.h"
#include "platform/content/SceneBuilder.h"
#include "platform/core/Assets.h"

namespace sb {

PrefabLibrary& PrefabLibrary::of(World& world) {
    if (auto* lib = world.system<PrefabLibrary>()) return *lib;
    return world.addSystem<PrefabLibrary>(world);
}

PrefabLibrary::~PrefabLibrary() = default;

SceneObject* PrefabLibrary::templateFor(std::string_view path, ContentError& error,
                                        std::shared_ptr<Prefab>* prefabOut) {
    return lookup(path, error, nullptr, prefabOut).root;
}

SceneObject* PrefabLibrary::templateFor(const std::shared_ptr<Prefab>& prefab,
                                        ContentError& error) {
    return lookup(prefab, error, nullptr).root;
}

PrefabLibrary::Template PrefabLibrary::lookup(std::string_view path, ContentError& error,
                                              LoadBudget* budget,
                                              std::shared_ptr<Prefab>* prefabOut) {
    std::string err;
    std::filesystem::path file = Assets::resolve(path, err);
    if (file.empty()) {
        error = {std::string(path), "", err};
        return {};
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = {std::string(path), "", "no such prefab file"};
        return {};
    }
    auto prefab = Assets::load<Prefab>(path, err);
    if (!prefab) {
        error = {std::string(path), "", err};
        return {};
    }
    if (prefabOut) *prefabOut = prefab;
    return lookup(prefab, error, budget);
}

PrefabLibrary::Template PrefabLibrary::lookup(const std::shared_ptr<Prefab>& prefab,
                                              ContentError& error, LoadBudget* budget) {
    // The raw pointer can serve as the key because the Entry holds a shared_ptr: while a prefab is
    // in index_ it stays alive and its address cannot be reused.
    if (auto it = index_.find(prefab.get()); it != index_.end()) return built_[it->second].made;
    if (isBuilding(*prefab)) {
        error = {prefab->path(), "", "the prefab contains an instance of itself"};
        return {};
    }
    // Each level is a build inside the one before, on the stack: stopped before it runs out.
    if (building_.size() >= static_cast<size_t>(SceneBuilder::kMaxPrefabDepth)) {
        error = {prefab->path(), "",
                 "prefabs nested more than " + std::to_string(SceneBuilder::kMaxPrefabDepth) +
                     " deep: " + buildingChain() + " > " + prefab->path()};
        return {};
    }
    // Pushed before the builder runs, since nested lookups read building_, and popped before the
    // result is examined, so a failed build does not stay listed as under way.
    building_.push_back(prefab.get());
    SceneBuilder builder(world_, prefab, budget);
    bool ok = builder.run();
    building_.pop_back();
    if (!ok) {
        error = builder.error();
        return {};
    }
    Template made;
    made.root = builder.root();
    made.objects = builder.madeObjects();
    made.components = builder.madeComponents();
    made.depth = builder.prefabDepth();
    Scene* scene = builder.takeScene();
    // Templates built on the way are already in built_, so its size is read only now, and the new
    // entry stands after the ones it needed.
    index_[prefab.get()] = built_.size();
    built_.push_back({prefab, scene, made});
    return made;
}

std::string PrefabLibrary::buildingChain() const {
    std::string chain;
    for (const Prefab* p : building_) {
        if (!chain.empty()) chain += " > ";
        chain += p->path();
    }
    return chain;
}

bool PrefabLibrary::isBuilding(const Prefab& prefab) const {
    return std::find(building_.begin(), building_.end(), &prefab) != building_.end();
}

void PrefabLibrary::rollback(size_t checkpoint) {
    if (built_.size() > checkpoint) ++generation_;
    while (built_.size() > checkpoint) {
        // Copied before pop_back, because the scene and the index key are still needed once the
        // vector's own entry is gone.
        Entry e = built_.back();
        built_.pop_back();
        index_.erase(e.prefab.get());
        world_.discardScene(*e.scene);
    }
}

}  // namespace sb
