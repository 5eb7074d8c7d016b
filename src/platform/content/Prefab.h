#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace sb {

class SceneObject;
class Transform;
class World;

// A template object kept in content/prefabs/*.json: one object entry (with components and
// children, or itself an instance of another prefab). A field of type Asset<Prefab> names one
// by its path ("prefabs/rocket.json"); the file is read once per process, and each World
// builds its template from it once, on first use.
class Prefab {
  public:
    Prefab(std::string path, nlohmann::json document)
        : path_(std::move(path)), document_(std::move(document)) {}
    Prefab(const Prefab&) = delete;
    Prefab& operator=(const Prefab&) = delete;

    const std::string& path() const { return path_; }  // relative to the content folder
    const nlohmann::json& document() const { return document_; }

  private:
    std::string path_;
    nlohmann::json document_;
};

// A fresh copy of a prefab, its internal references pointing inside the copy, at the given
// world pose, under `parent` or as a root of the active scene. Its components are created and
// enabled before this returns (if it is active). Null, with a log line, when the prefab is
// unset or its file does not load.
SceneObject* instantiate(World& world, const Asset<Prefab>& prefab, const Vec3& position,
                         const Quat& rotation, Transform* parent = nullptr);
SceneObject* instantiate(World& world, const std::shared_ptr<Prefab>& prefab, const Vec3& position,
                         const Quat& rotation, Transform* parent = nullptr);

}  // namespace sb
