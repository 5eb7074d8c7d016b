/*
 * Loads prefab files as assets and places copies of them in a world. Loading only parses the JSON;
 * the objects come later, when instantiate() gets the template from the world's PrefabLibrary and
 * has the world copy it.
 */
#include "platform/content/Prefab.h"

#include "platform/content/JsonFile.h"
#include "platform/content/PrefabLibrary.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace sb {

namespace {

std::shared_ptr<Prefab> loadPrefab(const std::filesystem::path& file, std::string& error) {
    std::string shown = Assets::relativeName(file);
    // Without a name relative to the content folder, the full path stands in, both in messages and
    // as the prefab's path().
    if (shown.empty()) shown = file.generic_string();
    nlohmann::json doc;
    ContentError e;
    if (!JsonFile::read(file, shown, doc, e)) {
        error = e.message;
        return nullptr;
    }
    return std::make_shared<Prefab>(std::move(shown), std::move(doc));
}

}  // namespace

SB_ASSET_LOADER(Prefab, loadPrefab);

SceneObject* instantiate(World& world, const std::shared_ptr<Prefab>& prefab, const Vec3& position,
                         const Quat& rotation, Transform* parent) {
    if (!prefab) {
        log("instantiate: no prefab set");
        return nullptr;
    }
    ContentError error;
    // What comes back is the shared template, so callers are given a copy of it and never the
    // template itself.
    SceneObject* tmpl = PrefabLibrary::of(world).templateFor(prefab, error);
    if (!tmpl) {
        logf("instantiate: {}", error.text());
        return nullptr;
    }
    return &world.instantiate(*tmpl, position, rotation, parent);
}

SceneObject* instantiate(World& world, const Asset<Prefab>& prefab, const Vec3& position,
                         const Quat& rotation, Transform* parent) {
    return instantiate(world, prefab.ptr, position, rotation, parent);
}

}  // namespace sb
