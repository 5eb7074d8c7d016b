#include "platform/physics/ContactTracker.h"

#include <algorithm>
#include <unordered_map>

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsRecords.h"

namespace sb {

namespace {

bool ours(const btCollisionObject* o) {
    return o->getUserIndex() == kBodyRecord || o->getUserIndex() == kColliderRecord;
}

ContactTracker* trackerOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kBodyRecord)
        return static_cast<const BodyRecord*>(o->getUserPointer())->tracker;
    return static_cast<const ColliderRecord*>(o->getUserPointer())->tracker;
}

bool isCompound(const btCollisionObject* o) {
    return o->getUserIndex() == kBodyRecord &&
           static_cast<const BodyRecord*>(o->getUserPointer())->compound != nullptr;
}

// The record of the Bullet object that carries a collider.
const void* ownerOf(const ColliderRecord* c) {
    if (c->own) return c;
    return c->body;
}

bool partOfCompound(const ColliderRecord* c) {
    return !c->own && c->body && c->body->compound;
}

ContactTracker::Owners ordered(const void* x, const void* y) {
    return x < y ? ContactTracker::Owners{x, y} : ContactTracker::Owners{y, x};
}

// The manifolds that got points through the contact hook, each with the tracker that reads
// it. The hooks are process-wide; a manifold finds its tracker through its objects when it
// starts. Bullet also ends manifolds it never started: the predictive contacts of fast bodies,
// which it frees only at the next step, when their bodies may be gone. Only a manifold known
// here may be looked into when it ends.
thread_local std::unordered_map<const btPersistentManifold*, ContactTracker*> tLive;

void onStarted(btPersistentManifold* const& m) {
    if (!ours(m->getBody0()) || !ours(m->getBody1())) return;
    ContactTracker* tracker = trackerOf(m->getBody0());
    tLive[m] = tracker;
    tracker->manifoldStarted(m);
}
void onEnded(btPersistentManifold* const& m) {
    auto it = tLive.find(m);
    if (it == tLive.end()) return;
    ContactTracker* tracker = it->second;
    tLive.erase(it);
    tracker->manifoldEnded(m);
}

}  // namespace

ContactTracker::ContactTracker() {
    gContactStartedCallback = &onStarted;
    gContactEndedCallback = &onEnded;
}

ContactTracker::~ContactTracker() {
    std::erase_if(tLive, [this](const auto& entry) { return entry.second == this; });
}

void ContactTracker::manifoldStarted(const btPersistentManifold* m) {
    if (isCompound(m->getBody0()) || isCompound(m->getBody1())) {
        if (std::find(compound_.begin(), compound_.end(), m) == compound_.end())
            compound_.push_back(m);
    } else {
        started_.push_back(m);
    }
}

void ContactTracker::manifoldEnded(const btPersistentManifold* m) {
    std::erase(started_, m);
    std::erase(compound_, m);
    endedOwners_.push_back(
        ordered(m->getBody0()->getUserPointer(), m->getBody1()->getUserPointer()));
}

void ContactTracker::addPair(ColliderRecord* r0, ColliderRecord* r1, const Vec3& point,
                             const Vec3& normalOn0) {
    if (r0->id < r1->id) {
        fresh_.push_back({(uint64_t(r0->id) << 32) | r1->id, r0, r1, point, normalOn0, false});
    } else {
        fresh_.push_back({(uint64_t(r1->id) << 32) | r0->id, r1, r0, point, -normalOn0, false});
    }
}

void ContactTracker::read(const btPersistentManifold* m) {
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    // Parts of a compound share one manifold per pair of bodies: each point may belong to
    // another pair of colliders. Between plain shapes one point says it all.
    const bool compound = isCompound(o0) || isCompound(o1);
    const int points = m->getNumContacts();
    for (int j = 0; j < points; ++j) {
        const btManifoldPoint& p = m->getContactPoint(j);
        ColliderRecord* r0 = colliderAt(o0, compound ? p.m_index0 : -1);
        ColliderRecord* r1 = colliderAt(o1, compound ? p.m_index1 : -1);
        if (!r0 || !r1 || r0 == r1 || !r0->component || !r1->component) continue;
        Vec3 point = bt::vec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
        addPair(r0, r1, point, bt::vec(p.m_normalWorldOnB));
        if (!compound) break;
    }
}

bool ContactTracker::ended(const Pair& p) const {
    // Pairs on compounds are whatever the compound manifolds say now; others end only when
    // Bullet said their manifold lost its points.
    if (partOfCompound(p.a) || partOfCompound(p.b)) return true;
    return std::binary_search(endedOwners_.begin(), endedOwners_.end(),
                              ordered(ownerOf(p.a), ownerOf(p.b)));
}

void ContactTracker::emit(const Pair& p, bool began) {
    const bool trigger = p.a->trigger || p.b->trigger;
    if (!began && !trigger) return;  // the end of a contact calls nothing
    Event e;
    e.a = p.a->component;
    e.b = p.b->component;
    e.bodyA = p.a->body ? p.a->body->component : nullptr;
    e.bodyB = p.b->body ? p.b->body->component : nullptr;
    e.point = p.point;
    e.normalOnA = p.normalOnA;
    Vec3 va = p.a->body && !p.a->trigger ? p.a->body->preStepVelocity : Vec3(0);
    Vec3 vb = p.b->body && !p.b->trigger ? p.b->body->preStepVelocity : Vec3(0);
    e.velocityOfBOnA = vb - va;
    e.trigger = trigger;
    e.began = began;
    events_.push_back(e);
}

void ContactTracker::update() {
    events_.clear();
    if (started_.empty() && compound_.empty() && endedOwners_.empty() && !forgotten_) return;

    fresh_.clear();
    for (const btPersistentManifold* m : started_)
        read(m);
    for (const btPersistentManifold* m : compound_)
        read(m);
    started_.clear();
    std::sort(fresh_.begin(), fresh_.end(),
              [](const Pair& a, const Pair& b) { return a.key < b.key; });
    fresh_.erase(std::unique(fresh_.begin(), fresh_.end(),
                             [](const Pair& a, const Pair& b) { return a.key == b.key; }),
                 fresh_.end());
    std::sort(endedOwners_.begin(), endedOwners_.end());

    merged_.clear();
    auto old = [&](const Pair& p) {
        if (p.gone) return;  // left the simulation: no event
        if (ended(p)) {
            emit(p, false);
        } else {
            merged_.push_back(p);
        }
    };
    size_t i = 0, j = 0;
    while (i < touching_.size() && j < fresh_.size()) {
        if (touching_[i].key < fresh_[j].key) {
            old(touching_[i++]);
        } else if (fresh_[j].key < touching_[i].key) {
            emit(fresh_[j], true);
            merged_.push_back(fresh_[j++]);
        } else {
            // Still touching; a pair forgotten in between (a collider switched to or from
            // being a trigger) starts again.
            if (touching_[i].gone) emit(fresh_[j], true);
            merged_.push_back(fresh_[j++]);
            ++i;
        }
    }
    for (; i < touching_.size(); ++i)
        old(touching_[i]);
    for (; j < fresh_.size(); ++j) {
        emit(fresh_[j], true);
        merged_.push_back(fresh_[j]);
    }
    std::swap(touching_, merged_);
    endedOwners_.clear();
    forgotten_ = false;
}

void ContactTracker::forget(const ColliderRecord* record) {
    for (Pair& p : touching_) {
        if (p.a == record || p.b == record) {
            p.gone = true;
            forgotten_ = true;
        }
    }
}

bool ContactTracker::touching(const Collider& a, const Collider& b) const {
    return std::any_of(touching_.begin(), touching_.end(), [&](const Pair& p) {
        return !p.gone && p.a->component && p.b->component &&
               ((p.a->component == &a && p.b->component == &b) ||
                (p.a->component == &b && p.b->component == &a));
    });
}

}  // namespace sb
