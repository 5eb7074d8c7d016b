#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Sequence.h"
#include "platform/core/Time.h"
#include "platform/math/Random.h"

namespace sb {

// A service that takes part in the frame: input, physics, audio, rendering, the scene manager.
// The World calls it at fixed points of the frame; see World::frame.
class CloneMap;

class WorldSystem {
  public:
    virtual ~WorldSystem() = default;
    virtual void onFrameBegin(World&) {}                // 1: input snapshot, UI events
    virtual void onSimulate(World&, float /*step*/) {}  // 3: the physics step and its events
    virtual void onFrameEnd(World&) {}                  // 7: after the destroy queue
    // The frame's changes are made: at 6b (after the destroy queue, before the end-of-frame
    // actions and scene switches) and at 7b (after onFrameEnd, before onRender). Saving waits
    // for these points so that what one frame changes together is saved together.
    virtual void onChangesDone(World&) {}
    virtual void onRender(World&) {}  // 8
};

// Owns the scenes and their objects and runs the frame. One frame:
//   1. systems' onFrameBegin (input, UI events)
//   2. pending onStart
//   3. physics steps while a step of scaled time is due: onPhysicsStep of all, then the
//      systems' onSimulate (the step itself, contacts, triggers)
//   4. pending onStart (objects made in step 3), onFrame of all
//   5. delayed calls and timed sequences that are due
//   6. onAfterFrame of all; destroy queue; systems' onChangesDone
//   7. end-of-frame actions (scene switches), systems' onFrameEnd, systems' onChangesDone
//   8. systems' onRender
// Each pass walks the list as it was when the pass began: what is created during a pass
// joins the next one; what is destroyed during a pass is skipped.
class World {
  public:
    explicit World(uint64_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void frame(float dt);
    // True while frame() runs: scene switches asked for then wait for its end.
    bool inFrame() const { return inFrame_; }

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    void setTimeScale(float scale);  // takes effect on the next frame
    float timeScale() const { return time_.timeScale; }
    // Windowed runs read the wall clock for real time; headless runs sum frame times.
    void setRealClock(std::function<double()> clock) { realClock_ = std::move(clock); }
    Random& random() { return random_; }

    // Scenes
    Scene& createScene(std::string name, int buildIndex = -1);  // built, not running yet
    // A scene that lookups, scenes() and forEachObject do not see: the loader builds into one
    // so that a half-built or failed load is invisible, and prefab templates live in one.
    Scene& createHiddenScene(std::string name, int buildIndex = -1);
    // Lists a hidden scene after the loaded ones (it becomes the active scene if there is none).
    void showScene(Scene& scene);
    // Frees a hidden scene and its objects at once, without touching the destroy queue; for
    // builds that never ran (a failed load, a discarded template).
    void discardScene(Scene& scene);
    void startScene(Scene& scene);   // onCreate/onEnable of all its objects, in file order
    void unloadScene(Scene& scene);  // destroys its objects now
    Scene* activeScene() const { return activeScene_; }
    void setActiveScene(Scene* scene) { activeScene_ = scene; }
    Scene& keptScene() { return *kept_; }
    std::vector<Scene*> scenes() const;  // loaded scenes in load order, kept objects last
    void keepAcrossLoads(SceneObject& object);

    // Objects
    SceneObject& createObject(std::string name, Transform* parent = nullptr);
    SceneObject& createObjectIn(Scene& scene, std::string name, Transform* parent = nullptr);
    // Removes the object (and everything below it) at the end of the frame, or after
    // `delay` seconds of scaled time. References to it read null from then on.
    void destroy(SceneObject& object, float delay = 0.0f);
    void destroy(Component& component);
    // A copy of `original` and everything below it, with references inside the copy pointing
    // into the copy. Placed at the given pose, under `parent` (or as a root of the active scene).
    SceneObject& instantiate(const SceneObject& original, const Vec3& position,
                             const Quat& rotation, Transform* parent = nullptr);
    SceneObject& instantiate(const SceneObject& original, Transform* parent = nullptr);
    // A copy as a root of `scene` (or under `parent`), keeping the original's local pose.
    SceneObject& instantiateIn(Scene& scene, const SceneObject& original,
                               Transform* parent = nullptr);

    // Lookup among objects active in the tree, in load order. find() also takes "A/B/C".
    SceneObject* find(std::string_view nameOrPath) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    // The same into a list the caller keeps (emptied first): a lookup every frame then costs
    // no allocation once the list has grown to its size.
    void findAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
    template <class T>
    T* findComponent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> findComponents(bool includeInactive = false) const;
    // Depth-first over every scene's objects; stop by returning false.
    void forEachObject(const std::function<bool(SceneObject&)>& fn,
                       bool includeInactive = true) const;
    size_t objectCount() const { return objects_.size(); }
    // Goes up whenever an object becomes active or inactive in the tree, is made, destroyed or
    // moved to another parent: whoever keeps a view of some objects (a map of the city's
    // buildings) looks at them again only when it moved on.
    uint64_t activationStamp() const { return activations_; }

    // Systems
    template <class S, class... Args>
    S& addSystem(Args&&... args);
    template <class S>
    S* system() const;

    // Runs once at step 7 of this frame, after the destroy queue.
    void atEndOfFrame(std::function<void()> fn) { endOfFrame_.push_back(std::move(fn)); }

    int behaviourCount() const;  // components taking part in onFrame

  private:
    friend class SceneObject;
    friend class Transform;
    friend class Component;
    friend class Behaviour;
    friend struct Wait;
    friend struct Sequence::promise_type;

    struct DelayedCall;
    struct SequenceRecord;
    struct DelayedDestroy {
        Ref<SceneObject> object;
        double due;
    };

    // Lifecycle, called from SceneObject/Behaviour
    void activateComponent(Component& c);
    void deactivateComponent(Component& c);
    void listAdd(Component& c);
    void listRemove(Component& c);
    void compactLists();
    void markDestroyed(SceneObject& o);
    void flushDestroyQueue();
    void destroyNow(SceneObject& o);
    void destroyComponentNow(Component& c);
    void forgetComponent(Component& c);  // its calls, sequences and list slots

    // Lookups by tag and by component type read indexes kept in load order. An index is
    // rebuilt by one walk when the tree's order, the tags or the scenes changed since it was
    // built, or when a component of a class the index holds came or went; so the many lookups
    // behaviours make each frame cost a walk only in a frame that changed what they look for
    // (a hundred blocks of rubble do not send the camera lookup over the whole city). What is
    // active or destroyed is checked at each lookup.
    struct CastEntry {
        Component* component;
        void* cast;  // the component as the type asked for
    };
    void structureChanged() { ++structure_, ++tagStructure_, ++activations_; }
    void activationChanged() { ++activations_; }
    // A tag given or changed: the tag lists are out of date, the component indexes are not.
    void tagsChanged() { ++tagStructure_, ++activations_; }
    // A component coming or going leaves every tag list as it was, and every component index
    // whose type its class is not: blowing up a building does not cost a walk of the whole city.
    void componentsChanged(Component& c, bool added);
    // Freed with an object: its components (and those below it) are gone from every index.
    void objectsFreed(SceneObject& o);
    const std::vector<SceneObject*>* taggedObjects(std::string_view tag) const;
    const std::vector<CastEntry>& componentIndex(std::type_index type,
                                                 void* (*cast)(Component&)) const;
    static bool liveInLookup(const CastEntry& e, bool includeInactive);
    // Where the component of a class starts as the type a lookup asks for, or kNoCast.
    static constexpr std::ptrdiff_t kNoCast = PTRDIFF_MIN;
    static std::ptrdiff_t castOffset(void* (*cast)(Component&), Component& c);

    void runPendingStarts();
    void runPass(int list, void (Component::*fn)());
    void runTimers();
    void invokeGuarded(Component& c, void (Component::*fn)());

    // Delayed calls and sequences
    void scheduleCall(Component& owner, std::array<unsigned char, 16> key, std::function<void()> fn,
                      float delay, float period);
    void cancelCalls(Component& owner, const std::array<unsigned char, 16>* key);
    bool hasCall(const Component& owner, const std::array<unsigned char, 16>& key) const;
    void startSequence(Component& owner, Sequence seq);
    void stopSequences(Component& owner);
    void resumeSequence(SequenceRecord& rec);
    void cloneInto(const SceneObject& from, SceneObject& to, CloneMap& map,
                   std::vector<std::pair<const Component*, Component*>>& pairs);
    SceneObject& cloneRoot(const SceneObject& original, Scene& scene, Transform* parent);

    // Declared first so they outlive every component and object they hold. Objects have an
    // arena of their own: were they cut from the components' chunks, every component would sit
    // an object's width from the next one and the frame passes would touch several times the
    // memory they read.
    SmallObjectArena arena_;
    SmallObjectArena objectArena_;
    Time time_;
    double accumulator_ = 0;
    std::function<double()> realClock_;
    Random random_;

    bool inFrame_ = false;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::vector<std::unique_ptr<Scene>> hidden_;
    std::unique_ptr<Scene> kept_;
    Scene* activeScene_ = nullptr;
    // Objects come from the arena too: a city makes thousands of them in one load.
    struct ObjectDelete {
        void operator()(SceneObject* o) const noexcept;
    };
    std::vector<std::unique_ptr<SceneObject, ObjectDelete>> objects_;

    std::vector<Component*> lists_[3];  // onFrame, onAfterFrame, onPhysicsStep
    int holes_ = 0;
    std::vector<Component*> pendingStart_;

    std::vector<std::unique_ptr<DelayedCall>> calls_;
    std::vector<std::unique_ptr<SequenceRecord>> sequences_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Ref<SceneObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<std::function<void()>> endOfFrame_;

    std::vector<std::unique_ptr<WorldSystem>> systems_;
    // A dozen systems, asked for many times a frame (PhysicsWorld::of by every body made):
    // a short list compared by type beats hashing the type's name at every call. Each entry
    // keeps its type's record by address: within one program a type's record is nearly always
    // one object, so the address alone finds it without comparing names (the standard library
    // compares type names with strcmp for every other type in the list).
    struct SystemEntry {
        const std::type_info* type;
        WorldSystem* system;
    };
    std::vector<SystemEntry> systemIndex_;
    WorldSystem* findSystem(const std::type_info& type) const {
        for (const SystemEntry& e : systemIndex_) {
            if (e.type == &type) return e.system;
        }
        // The same type may have a second record when it crosses a shared library.
        for (const SystemEntry& e : systemIndex_) {
            if (*e.type == type) return e.system;
        }
        return nullptr;
    }

    uint64_t structure_ = 0;     // bumped by every change the lookup indexes depend on
    uint64_t tagStructure_ = 0;  // bumped by the changes the tag index depends on
    uint64_t activations_ = 0;   // see activationStamp()
    mutable uint64_t tagIndexBuilt_ = ~uint64_t{0};
    mutable std::map<std::string, std::vector<SceneObject*>, std::less<>> tagIndex_;
    // The active objects of each tag as last looked up, while the activation stamp stays where
    // it was then: the map and four launchers each asking for the city's cars in one frame
    // walk its hundred and fifty objects once, not five times.
    struct ActiveTagged {
        uint64_t stamp = ~uint64_t{0};
        std::vector<SceneObject*> objects;
    };
    mutable std::map<std::string, ActiveTagged, std::less<>> activeTagged_;
    // The classes of the components that came or went, each with the count of such changes
    // when it last changed (one slot a class: a blast of a hundred blocks is three slots),
    // and the latest one added while it lives: an index that never met the class learns from
    // it whether the class is of its type.
    struct ClassChange {
        const std::type_info* type;
        uint64_t stamp;
        Component* sample;
    };
    uint64_t componentChanges_ = 0;
    std::vector<ClassChange> classChanges_;
    std::unordered_map<const std::type_info*, size_t> classSlots_;
    struct TypeIndex {
        uint64_t built = ~uint64_t{0};  // structure_ when last walked
        uint64_t seen = 0;              // componentChanges_ when last walked or looked over
        std::vector<CastEntry> entries;
        // How a component of each class met so far converts to the type asked for (the
        // pointer's offset, or kNoCast): a rebuild tests each class once, not every component.
        std::unordered_map<const std::type_info*, std::ptrdiff_t> casts;
    };
    mutable std::unordered_map<std::type_index, TypeIndex> typeIndex_;
};

template <class T>
T* World::findComponent(bool includeInactive) const {
    auto cast = [](Component& c) -> void* { return dynamic_cast<T*>(&c); };
    for (const CastEntry& e : componentIndex(typeid(T), cast)) {
        if (liveInLookup(e, includeInactive)) return static_cast<T*>(e.cast);
    }
    return nullptr;
}

template <class T>
std::vector<T*> World::findComponents(bool includeInactive) const {
    auto cast = [](Component& c) -> void* { return dynamic_cast<T*>(&c); };
    std::vector<T*> out;
    for (const CastEntry& e : componentIndex(typeid(T), cast)) {
        if (liveInLookup(e, includeInactive)) out.push_back(static_cast<T*>(e.cast));
    }
    return out;
}

template <class S, class... Args>
S& World::addSystem(Args&&... args) {
    auto s = std::make_unique<S>(std::forward<Args>(args)...);
    S& ref = *s;
    const std::type_info& type = typeid(S);
    auto it = std::find_if(systemIndex_.begin(), systemIndex_.end(),
                           [&](const SystemEntry& e) { return *e.type == type; });
    if (it != systemIndex_.end())
        it->system = s.get();
    else
        systemIndex_.push_back({&type, s.get()});
    systems_.push_back(std::move(s));
    return ref;
}

template <class S>
S* World::system() const {
    return static_cast<S*>(findSystem(typeid(S)));
}

}  // namespace sb
