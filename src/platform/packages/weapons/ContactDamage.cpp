/*
 * Turns a projectile's first accepted touch into damage, an optional blast, an effect and its own
 * removal. The contact and trigger callbacks both filter the other object through reactsTo and
 * then call detonate, which hurts the direct hit, then what the sphere query catches, and destroys
 * the projectile last. They share the detonated_ flag, so later touches do nothing. Owner has to
 * be set before onStart runs, because the pass-through pairs are set up there.
 */
#include "platform/packages/weapons/ContactDamage.h"

#include <algorithm>
#include <vector>

#include "platform/content/Prefab.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/packages/weapons/DamageReceiver.h"
#include "platform/packages/weapons/HitReports.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace sb {

namespace {
constexpr float kUpwardsModifier = 3.0f;
}

void ContactDamage::onStart() {
    SceneObject* owner = Owner.get();
    if (!owner) return;
    auto mine = object().componentsBelow<Collider>();
    auto theirs = owner->componentsBelow<Collider>();
    if (mine.empty() || theirs.empty()) return;
    PhysicsWorld& physics = PhysicsWorld::of(world());
    // Contacts are ignored pair by pair: 2 projectile colliders and 3 owner colliders make 6
    // calls.
    for (Collider* a : mine) {
        for (Collider* b : theirs)
            physics.ignoreContacts(*a, *b);
    }
}

bool ContactDamage::reactsTo(const SceneObject& other) const {
    if (&other == &object() || other.transform().isChildOf(transform())) return false;
    if (SceneObject* owner = Owner.get(); owner && other.transform().isChildOf(owner->transform()))
        return false;
    if (other.tag() == "Particle") return false;
    const std::string& own = object().tag();
    // "Untagged" is exempt from the own-tag rule, or an untagged projectile would pass over
    // untagged scenery without going off.
    if (own != "Untagged" && other.tag() == own) return false;
    return true;
}

void ContactDamage::onContact(const Contact& contact) {
    if (detonated_ || !contact.other || !reactsTo(*contact.other)) return;
    detonate(contact.other);
}

void ContactDamage::onTriggerEnter(Collider& other) {
    SceneObject& o = other.object();
    if (detonated_ || !reactsTo(o)) return;
    detonate(&o);
}

void ContactDamage::detonate(SceneObject* direct) {
    if (detonated_) return;
    // Set before any damage is dealt, so a receiver that leads back here meets the guard above.
    detonated_ = true;
    World& w = world();
    const Vec3 centre = transform().position();
    const Quat rotation = transform().rotation();

    // The blast below does not leave this object out: with Damage 20 and one collider in the
    // sphere it loses 20 here and 20 there.
    if (direct) hurt(*direct, centre);
    if (Explosive) {
        std::vector<Collider*> caught = PhysicsWorld::of(w).overlapSphere(centre, ExplosionRadius);
        // Receivers may switch objects off or destroy them as they are hurt: hold the
        // colliders by reference and check each before use.
        std::vector<Ref<Collider>> refs(caught.begin(), caught.end());
        std::vector<RigidBody*> pushed;
        for (const Ref<Collider>& ref : refs) {
            Collider* c = ref.get();
            if (!c) continue;
            SceneObject& o = c->object();
            // The projectile's own colliders can lie inside its blast, so they are passed over.
            if (&o == &object() || o.transform().isChildOf(transform())) continue;
            hurt(o, centre);
            // The receiver may just have destroyed this collider, so the reference is tested again
            // before c is used.
            if (!ref) continue;
            RigidBody* body = c->attachedRigidbody();
            // A body with three colliders in the blast is listed once and gets one push, not
            // three.
            if (body && std::find(pushed.begin(), pushed.end(), body) == pushed.end()) {
                pushed.push_back(body);
                body->addExplosionForce(ExplosionForce, centre, ExplosionRadius, kUpwardsModifier);
            }
        }
    }
    if (Effect) {
        if (SceneObject* fx = instantiate(w, Effect, centre, rotation); fx && EffectLifeTime > 0)
            w.destroy(*fx, EffectLifeTime);
    }
    w.destroy(object());
}

void ContactDamage::hurt(SceneObject& target, const Vec3& centre) {
    auto* receiver = target.component<DamageReceiver>();
    if (!receiver) return;
    // Taken before the damage, because target may be gone once ApplyDamage returns.
    Ref<SceneObject> hit(&target);
    receiver->ApplyDamage(Damage);
    if (!ReportHits) return;
    const bool destroyed = !hit || hit->isDestroyed() || !hit->activeInTree();
    HitReports::of(world()).add({hit, centre, destroyed});
}

SB_REFLECT(ContactDamage, DamageBase) {
    r.field("Explosive", &ContactDamage::Explosive)
        .describe(
            "The projectile explodes: every damage receiver within ExplosionRadius is hurt and "
            "bodies are pushed away");
    r.field("ExplosionRadius", &ContactDamage::ExplosionRadius)
        .describe("Reach of the blast, in metres");
    r.field("ExplosionForce", &ContactDamage::ExplosionForce)
        .describe("Push of the blast on rigid bodies at its centre");
    r.field("EffectLifeTime", &ContactDamage::EffectLifeTime)
        .describe("Seconds until the spawned effect is removed (0: never)");
    r.field("ReportHits", &ContactDamage::ReportHits)
        .describe("Report each hit to the HUD's hit marker (the player's projectiles)");
}

}  // namespace sb
