#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentCast.h"
#include "platform/core/SmallObjectArena.h"
#include "platform/core/Transform.h"

namespace sb {

class Scene;
class World;

// A node of a scene: name, tag, layer, its own active flag, a transform and the components
// it owns. Owned by its World; everyone else holds Ref<SceneObject>.
class SceneObject : public Object {
  public:
    SceneObject(World& world, std::string name);
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) {
        name_ = std::move(name);
        renames_.fetch_add(1, std::memory_order_relaxed);
    }
    // Counts every setName() of any object: whoever keeps a count of objects by name (the
    // physics, for colliders on a model) counts again when it moved on.
    static uint64_t renameCount() { return renames_.load(std::memory_order_relaxed); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }
    std::string describe() const override { return "object '" + name_ + "'"; }
    // "/Canvas/HUD/Pause": the names from the scene root down.
    std::string path() const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return world_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    // Active itself and every ancestor active (and its scene running).
    bool activeInTree() const { return activeInTree_; }
    void setActive(bool active);
    bool isDestroyed() const { return destroyed_; }

    // Adds a component. On an object active in a running scene, its onCreate and onEnable
    // run before this returns.
    template <class T, class... Args>
    T& add(Args&&... args);
    // The first component of type T or derived from it; null if none (or the object is being
    // destroyed).
    template <class T>
    T* component() const;
    template <class T>
    std::vector<T*> components() const;
    // Self first, then descendants depth-first.
    template <class T>
    T* componentBelow(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> componentsBelow(bool includeInactive = false) const;
    template <class T>
    T* componentAbove() const;  // self, then ancestors

    const std::vector<ComponentPtr>& allComponents() const { return components_; }
    // Builds a component of a registered type (the loader's path). Null if unknown/abstract.
    Component* addByType(const TypeInfo& type);

  private:
    friend class Transform;
    friend class World;
    friend class Scene;

    Component& attach(ComponentPtr c, const TypeInfo* type, uint8_t callbacks);
    SmallObjectArena& arena() const;
    void reparent(SceneObject* parent, bool keepWorldPose);
    void refreshActiveInTree();
    void setScene(Scene* scene);

    static inline std::atomic<uint64_t> renames_{0};

    World& world_;
    Scene* scene_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInTree_ = false;
    bool destroyed_ = false;
    size_t poolIndex_ = 0;
    Transform transform_;
    std::vector<ComponentPtr> components_;
};

template <class T, class... Args>
T& SceneObject::add(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    static_assert(alignof(T) <= 16);
    SmallObjectArena& a = arena();
    void* mem = a.allocate(sizeof(T));
    T* c;
    try {
        c = new (mem) T(std::forward<Args>(args)...);
    } catch (...) {
        a.deallocate(mem, sizeof(T));
        throw;
    }
    c->arena_ = &a;
    c->allocSize_ = sizeof(T);
    attach(ComponentPtr(c), staticTypeInfo<T>(), callbackBitsOf<T>());
    return *c;
}

template <class T>
T* SceneObject::component() const {
    SB_ASSERT(!destroyed_, "component() on destroyed " + describe());
    if (destroyed_) return nullptr;
    for (auto& c : components_) {
        if (auto* t = componentAs<T>(*c); t && !c->isDestroyed()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::components() const {
    std::vector<T*> out;
    if (destroyed_) return out;
    for (auto& c : components_) {
        if (auto* t = componentAs<T>(*c); t && !c->isDestroyed()) out.push_back(t);
    }
    return out;
}

template <class T>
T* SceneObject::componentBelow(bool includeInactive) const {
    if (!includeInactive && !activeInTree_) return nullptr;
    if (T* t = component<T>()) return t;
    for (SceneObject* c : transform_.children()) {
        if (T* t = c->componentBelow<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::componentsBelow(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInTree_) return out;
    for (T* t : components<T>())
        out.push_back(t);
    for (SceneObject* c : transform_.children()) {
        for (T* t : c->componentsBelow<T>(includeInactive))
            out.push_back(t);
    }
    return out;
}

template <class T>
T* SceneObject::componentAbove() const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
        if (T* c = t->object().component<T>()) return c;
    }
    return nullptr;
}

template <class T>
T* Component::component() const {
    return object_->component<T>();
}

}  // namespace sb
