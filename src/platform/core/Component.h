#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/core/Contact.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"

namespace sb {

class SceneObject;
class SmallObjectArena;
class Transform;
class World;
struct TypeInfo;

// Which per-frame callbacks a concrete type overrides; the World only lists a component for
// the passes it takes part in, so idle callbacks cost nothing.
enum CallbackBits : uint8_t {
    kFrameCallback = 1,
    kAfterFrameCallback = 2,
    kPhysicsCallback = 4,
};

// Something owned by one scene object. Every callback is optional.
class Component : public Object {
  public:
    ~Component() override;

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    World& world() const;
    const std::string& name() const;  // the object's name
    const TypeInfo* type() const { return type_; }
    std::string describe() const override;

    template <class T>
    T* component() const;

    // Behaviours can be switched off on their own; other components are always enabled.
    virtual bool isEnabled() const { return true; }
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyed_; }

    // Creation (once, the first time the object is active in the tree).
    virtual void onCreate() {}
    virtual void onEnable() {}
    // First run: once, before the first onFrame and the first physics step.
    virtual void onStart() {}
    virtual void onFrame() {}
    virtual void onAfterFrame() {}
    virtual void onPhysicsStep() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onContact(const Contact&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerExit(Collider&) {}

    // Delayed calls run in scaled time; they survive disabling and deactivation and die
    // with the component.
    template <class T>
    void delayCall(void (T::*method)(), float seconds);
    template <class T>
    void repeatCall(void (T::*method)(), float first, float period);
    template <class T>
    void cancelDelayedCall(void (T::*method)());
    template <class T>
    bool isDelayCallPending(void (T::*method)()) const;
    void cancelDelayedCalls();

    // Timed sequences stop at their next wait when the object is deactivated.
    void startSequence(Sequence sequence);
    void stopAllSequences();

  private:
    friend class SceneObject;
    friend class World;
    friend struct ComponentDelete;

    using CallKey = std::array<unsigned char, 16>;
    template <class T>
    static CallKey keyOf(void (T::*method)()) {
        static_assert(sizeof(method) <= sizeof(CallKey));
        CallKey key{};
        std::memcpy(key.data(), &method, sizeof(method));
        return key;
    }
    void scheduleCall(CallKey key, std::function<void()> fn, float delay, float period);
    void cancelCall(const CallKey& key);
    bool hasCall(const CallKey& key) const;

    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    SmallObjectArena* arena_ = nullptr;  // where its memory came from (null: the heap)
    uint32_t allocSize_ = 0;
    uint8_t callbacks_ = 0;
    bool created_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable ran and onDisable has not
    bool destroyed_ = false;      // destruction requested; skipped by every pass
    int slots_[3] = {-1, -1, -1};
};

// Destroys a component and gives its memory back to where it came from.
struct ComponentDelete {
    void operator()(Component* c) const noexcept;
};
using ComponentPtr = std::unique_ptr<Component, ComponentDelete>;

// A component with its own enabled switch.
class Behaviour : public Component {
  public:
    bool isEnabled() const override { return enabled_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

  private:
    bool enabled_ = true;
};

// The reflection entry of a registered component type, filled in when the type registers.
template <class T>
struct TypeSlot {
    static inline const TypeInfo* info = nullptr;
};
template <class T>
const TypeInfo* staticTypeInfo() {
    return TypeSlot<T>::info;
}

template <class T>
constexpr uint8_t callbackBitsOf() {
    uint8_t bits = 0;
    if (!std::is_same_v<decltype(&T::onFrame), decltype(&Component::onFrame)>)
        bits |= kFrameCallback;
    if (!std::is_same_v<decltype(&T::onAfterFrame), decltype(&Component::onAfterFrame)>)
        bits |= kAfterFrameCallback;
    if (!std::is_same_v<decltype(&T::onPhysicsStep), decltype(&Component::onPhysicsStep)>)
        bits |= kPhysicsCallback;
    return bits;
}

template <class T>
void Component::delayCall(void (T::*method)(), float seconds) {
    T* self = static_cast<T*>(this);
    scheduleCall(
        keyOf(method), [self, method] { (self->*method)(); }, seconds, -1.0f);
}

template <class T>
void Component::repeatCall(void (T::*method)(), float first, float period) {
    T* self = static_cast<T*>(this);
    scheduleCall(
        keyOf(method), [self, method] { (self->*method)(); }, first, period);
}

template <class T>
void Component::cancelDelayedCall(void (T::*method)()) {
    cancelCall(keyOf(method));
}

template <class T>
bool Component::isDelayCallPending(void (T::*method)()) const {
    return hasCall(keyOf(method));
}

}  // namespace sb
