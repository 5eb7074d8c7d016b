#include "platform/physics/ContactTracker.h"

#include <algorithm>

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsRecords.h"

namespace sb {

namespace {

const btCollisionObject* carrierOf(const ColliderRecord* c) {
    if (c->own) return c->own.get();
    if (c->body && !c->trigger) return c->body->rb.get();
    return nullptr;
}

bool isCompound(const btCollisionObject* o) {
    return o->getUserIndex() == kBodyRecord &&
           static_cast<const BodyRecord*>(o->getUserPointer())->compound != nullptr;
}

// A pair Bullet no longer looks at because its bodies sleep: it is still touching.
bool restsUntouched(const ColliderRecord* a, const ColliderRecord* b) {
    const btCollisionObject* oa = carrierOf(a);
    const btCollisionObject* ob = carrierOf(b);
    if (!oa || !ob || oa->isActive() || ob->isActive()) return false;
    auto sleepingBody = [](const ColliderRecord* c) {
        return !c->own && c->body && c->body->dynamic && c->body->inWorld;
    };
    return sleepingBody(a) || sleepingBody(b);
}

}  // namespace

void ContactTracker::addPair(ColliderRecord* r0, ColliderRecord* r1, const Vec3& point,
                             const Vec3& normalOn0) {
    if (r0->id < r1->id) {
        fresh_.push_back({(uint64_t(r0->id) << 32) | r1->id, r0, r1, point, normalOn0, false});
    } else {
        fresh_.push_back({(uint64_t(r1->id) << 32) | r0->id, r1, r0, point, -normalOn0, false});
    }
}

void ContactTracker::collect(btCollisionDispatcher& dispatcher, float touchDistance) {
    fresh_.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (!o0->isActive() && !o1->isActive()) continue;  // carried over from the last step
        // Parts of compounds share one manifold per pair of bodies: every point may belong to
        // another pair of colliders. Plain shapes need one touching point.
        const bool compound = isCompound(o0) || isCompound(o1);
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (p.getDistance() > touchDistance) continue;
            ColliderRecord* r0 = colliderAt(o0, p.m_index0);
            ColliderRecord* r1 = colliderAt(o1, p.m_index1);
            if (!r0 || !r1 || r0 == r1 || !r0->component || !r1->component) continue;
            Vec3 point = bt::vec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
            addPair(r0, r1, point, bt::vec(p.m_normalWorldOnB));
            if (!compound) break;
        }
    }
    std::sort(fresh_.begin(), fresh_.end(),
              [](const Pair& a, const Pair& b) { return a.key < b.key; });
    fresh_.erase(std::unique(fresh_.begin(), fresh_.end(),
                             [](const Pair& a, const Pair& b) { return a.key == b.key; }),
                 fresh_.end());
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

void ContactTracker::update(btCollisionDispatcher& dispatcher, float touchDistance) {
    collect(dispatcher, touchDistance);
    merged_.clear();
    events_.clear();
    auto ended = [&](const Pair& p) {
        if (p.gone) return;
        if (restsUntouched(p.a, p.b)) {
            merged_.push_back(p);
        } else {
            emit(p, false);
        }
    };
    size_t i = 0, j = 0;
    while (i < touching_.size() && j < fresh_.size()) {
        if (touching_[i].key < fresh_[j].key) {
            ended(touching_[i++]);
        } else if (fresh_[j].key < touching_[i].key) {
            emit(fresh_[j], true);
            merged_.push_back(fresh_[j++]);
        } else {
            // Still touching; a pair forgotten in between starts again.
            if (touching_[i].gone) emit(fresh_[j], true);
            merged_.push_back(fresh_[j++]);
            ++i;
        }
    }
    for (; i < touching_.size(); ++i)
        ended(touching_[i]);
    for (; j < fresh_.size(); ++j) {
        emit(fresh_[j], true);
        merged_.push_back(fresh_[j]);
    }
    std::swap(touching_, merged_);
}

void ContactTracker::forget(const ColliderRecord* record) {
    for (Pair& p : touching_) {
        if (p.a == record || p.b == record) p.gone = true;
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
