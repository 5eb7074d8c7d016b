/*
 * Finds a component's surroundings through the object that owns it, and frees its memory to the
 * arena or heap it came from. Delayed calls and sequences are not queued here: each request goes
 * to the World with the component as its owner.
 */
#include "platform/core/Component.h"

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace sb {

Component::~Component() = default;

void ComponentDelete::operator()(Component* c) const noexcept {
    // Both fields are read before the destructor runs, because they end with the object that holds
    // them.
    SmallObjectArena* arena = c->arena_;
    uint32_t size = c->allocSize_;
    c->~Component();
    if (arena) {
        arena->deallocate(c, size);
    } else {
        ::operator delete(c);
    }
}

Transform& Component::transform() const {
    return object_->transform();
}
World& Component::world() const {
    return object_->world();
}
const std::string& Component::name() const {
    return object_->name();
}

std::string Component::describe() const {
    return (type_ ? type_->name : std::string("component")) + " on " + object_->describe();
}

bool Component::isActiveAndEnabled() const {
    return !destroyed_ && object_->activeInTree() && isEnabled();
}

void Component::scheduleCall(CallKey key, std::function<void()> fn, float delay, float period) {
    world().scheduleCall(*this, key, std::move(fn), delay, period);
}
void Component::cancelCall(const CallKey& key) {
    world().cancelCalls(*this, &key);
}
bool Component::hasCall(const CallKey& key) const {
    return world().hasCall(*this, key);
}
void Component::cancelDelayedCalls() {
    world().cancelCalls(*this, nullptr);
}
void Component::startSequence(Sequence sequence) {
    world().startSequence(*this, std::move(sequence));
}
void Component::stopAllSequences() {
    world().stopSequences(*this);
}

// The flag is stored even while the object is inactive, but the World is told only when a live
// component in an active tree changes. It is stored first, so isActiveAndEnabled already gives the
// new answer during that call.
void Behaviour::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (isDestroyed() || !object().activeInTree()) return;
    if (enabled) {
        world().activateComponent(*this);
    } else {
        world().deactivateComponent(*this);
    }
}

void reportAssert(std::string_view what, std::string_view where) {
    logf("assertion failed in {}: {}", where, what);
}

void throwNullReference(const char* typeName) {
    throw NullReference(std::string("null reference to ") + typeName);
}

}  // namespace sb
