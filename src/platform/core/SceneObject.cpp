/*
 * Keeps what a scene object derives from its place in the tree, whether it is active and which
 * scene it belongs to, in step with changes made to it. Activating, deactivating and reparenting
 * all end in one top-down refresh, which reads the parent's cached flag, tells the World about
 * components and then descends. User callbacks can run inside that refresh and change the tree
 * again, so the walks allow for re-entry. The scene lookups by name and path are here too.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace sb {

SceneObject::SceneObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

std::string SceneObject::path() const {
    std::string p;
    // Climbs from this object to its root, putting each name in front: "/Pause", then
    // "/HUD/Pause", then "/Canvas/HUD/Pause".
    for (const Transform* t = &transform_; t; t = t->parent())
        p = "/" + t->object().name() + p;
    return p;
}

void SceneObject::setTag(std::string tag) {
    if (tag == tag_) return;
    tag_ = std::move(tag);
    world_.tagsChanged();
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (!destroyed_) refreshActiveInTree();
}

Component* SceneObject::addByType(const TypeInfo& type) {
    if (!type.create) return nullptr;
    return type.create(*this);
}

SmallObjectArena& SceneObject::arena() const {
    return world_.arena_;
}

Component& SceneObject::attach(ComponentPtr c, const TypeInfo* type, uint8_t callbacks) {
    // Refers to the component itself, not its slot, so it still holds if a callback below adds
    // components and the vector reallocates.
    Component& ref = *c;
    ref.object_ = this;
    ref.type_ = type;
    ref.callbacks_ = callbacks;
    components_.push_back(std::move(c));
    world_.componentsChanged(ref, true);
    if (activeInTree_) {
        // A component added to a shown object is something new to see, as a new object is:
        // what keeps a view of the objects (the render queue's list of renderers) looks again.
        world_.activationChanged();
        world_.activateComponent(ref);
    }
    return ref;
}

void SceneObject::refreshActiveInTree() {
    bool parentActive = transform_.parent() ? transform_.parent()->object().activeInTree_
                                            : (scene_ && scene_->running_ && !scene_->unloading_);
    bool now = activeSelf_ && parentActive && !destroyed_;
    // An unchanged result ends the walk here: the children depend on this flag, so nothing below
    // needs refreshing on its account.
    if (now == activeInTree_) return;
    activeInTree_ = now;
    world_.activationChanged();
    // Components added by a callback below are attached (and activated) by attach itself, so
    // walk only the ones that were here when the change began.
    size_t n = components_.size();
    // If a callback flips the state back, the nested refresh has already handled the components,
    // so this outer loop stops.
    for (size_t i = 0; i < n && activeInTree_ == now; ++i) {
        Component& c = *components_[i];
        if (c.destroyed_) continue;
        if (now) {
            world_.activateComponent(c);
        } else {
            world_.deactivateComponent(c);
            world_.stopSequences(c);
        }
    }
    // A copy, because callbacks may reparent children while this loop runs; the parent check skips
    // those that have left.
    auto children = transform_.children();
    for (SceneObject* child : children) {
        if (child->transform_.parent() == &transform_) child->refreshActiveInTree();
    }
}

void SceneObject::setScene(Scene* scene) {
    scene_ = scene;
    for (SceneObject* c : transform_.children())
        c->setScene(scene);
}

void SceneObject::reparent(SceneObject* parent, bool keepWorldPose) {
    if (parent == (transform_.parent() ? &transform_.parent()->object() : nullptr)) return;
    // isChildOf counts the transform itself, so this also refuses an object as its own parent.
    if (parent && parent->transform_.isChildOf(transform_)) {
        SB_ASSERT(false, "cannot parent " + describe() + " below itself");
        return;
    }
    // Read before the links change, since the world pose is derived through the old parent.
    Vec3 pos = transform_.position();
    Quat rot = transform_.rotation();
    Vec3 scale = transform_.lossyScale();

    if (Transform* old = transform_.parent()) {
        std::erase(old->children_, this);
    } else if (scene_) {
        std::erase(scene_->roots_, this);
    }
    transform_.parent_ = parent ? &parent->transform_ : nullptr;
    ++transform_.ownMoves_;
    ++transform_.scaleMoves_;
    world_.structureChanged();
    if (parent) {
        parent->transform_.children_.push_back(this);
        // The newcomer may be unmarked; left set, this flag would make the parent's next markDirty
        // skip it and leave its world pose stale.
        parent->transform_.childrenMarked_ = false;
        setScene(parent->scene_);
    } else if (scene_) {
        scene_->roots_.push_back(this);
    }

    if (keepWorldPose) {
        transform_.setRotation(rot);
        transform_.setPosition(pos);
        if (parent) {
            Vec3 ps = parent->transform_.lossyScale();
            // World scale 6 under a parent scale of 2 gives local 3; a parent axis near zero keeps
            // the world value instead of dividing.
            auto safe = [](float a, float b) { return std::abs(b) > 1e-12f ? a / b : a; };
            transform_.setLocalScale(
                {safe(scale.x, ps.x), safe(scale.y, ps.y), safe(scale.z, ps.z)});
        } else {
            transform_.setLocalScale(scale);
        }
    } else {
        // The local pose stays, but the cached world pose came from the old parent.
        transform_.markDirty();
    }
    refreshActiveInTree();
}

SceneObject* Scene::findRoot(std::string_view name) const {
    for (SceneObject* r : roots_) {
        if (r->name() == name) return r;
    }
    return nullptr;
}

SceneObject* Scene::findPath(std::string_view path) const {
    // "/A/B" becomes "A/B": A is sought among the roots, B among A's direct children. An empty
    // path or "/" gives null, and "A/" gives A.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    SceneObject* cur = nullptr;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!cur) {
            cur = findRoot(part);
        } else {
            Transform* t = cur->transform().find(part);
            cur = t ? &t->object() : nullptr;
        }
        if (!cur) return nullptr;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur;
}

}  // namespace sb
