/*
 * Sets off a projectile by touch or by fuse and deals its damage. onContact and onFrame are the
 * two triggers, chosen by HitedActive, and both end in Active, which spawns the effect, runs the
 * blast if there is one and removes the projectile. The detonated_ flag is shared by these paths
 * so that a projectile goes off once, however many contacts or frames follow.
 */
#include "combat/DamagePlayer.h"

#include "combat/CombatLinks.h"
#include "combat/DamageManagerPlayer.h"
#include "combat/RocketColisionChecker_QVD1.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

using namespace sb;

SB_REFLECT(DamagePlayer, sb::DamageBase) {
    r.field("Explosive", &DamagePlayer::Explosive)
        .describe(
            "The projectile explodes: it hurts everything in ExplosionRadius and pushes bodies "
            "away");
    r.field("ExplosionRadius", &DamagePlayer::ExplosionRadius)
        .describe("Reach of the blast, in metres");
    r.field("ExplosionForce", &DamagePlayer::ExplosionForce)
        .describe("Push of the blast on rigid bodies at its centre");
    r.field("HitedActive", &DamagePlayer::HitedActive)
        .describe("True: detonates on contact; false: after TimeActive seconds");
    r.field("TimeActive", &DamagePlayer::TimeActive)
        .describe("Fuse in seconds, when HitedActive is false");
    r.field("timetemp", &DamagePlayer::timetemp)
        .describe("When the fuse started; kept by the projectile");
    r.op("Active", &DamagePlayer::Active)
        .describe("Detonates now: effect, blast (when explosive), removal of the projectile");
}

namespace {

// A car part is three levels below the object tagged "TrafficCar".
bool isTrafficCarPart(const SceneObject& o) {
    const Transform* t = &o.transform();
    // Climbs exactly three parents: the tag counts on the great-grandparent, not on the object
    // itself or on a nearer parent. A shorter chain ends at null and is not a car part.
    for (int i = 0; i < 3; ++i) {
        t = t->parent();
        if (!t) return false;
    }
    return t->object().tag() == "TrafficCar";
}

}  // namespace

void DamagePlayer::onStart() {
    // Without an owner the fuse counts from the start of the game clock.
    if (SceneObject* owner = Owner.get()) {
        // Contacts with the owner are switched off so that the projectile does not detonate
        // against the object that launched it.
        if (combatlinks::ignoreContacts(object(), *owner))
            timetemp = static_cast<float>(world().time().time);
    }
}

void DamagePlayer::onFrame() {
    // The sum is made in double to match the game clock. With timetemp 12 and TimeActive 3 it goes
    // off in the first frame at or after 15 seconds.
    if (!HitedActive && world().time().time >= static_cast<double>(timetemp) + TimeActive) Active();
}

void DamagePlayer::onContact(const Contact& contact) {
    SceneObject* other = contact.other;
    // A projectile that has gone off hits nothing more, even within the same physics step.
    if (!HitedActive || !other || detonated_) return;
    // Particles and objects sharing the projectile's tag do not set it off; it stays live and can
    // still hit something else.
    if (other->tag() == "Particle" || other->tag() == object().tag()) return;
    if (auto* player = other->component<DamageManagerPlayer>()) {
        log("hitiactive-" + other->name());
        // This is the direct hit, separate from the blast. A player struck by an explosive
        // projectile and also found by blast() takes Damage from both, so 50 costs 100.
        player->ApplyDamage(Damage);
    }
    Active();
}

void DamagePlayer::Active() {
    if (detonated_) return;
    // Set before any effect or damage, so a call that comes back to Active during the blast
    // returns at once.
    detonated_ = true;
    World& w = world();
    // The effect is a separate object with its own delayed removal, so it outlives the projectile
    // destroyed below.
    if (SceneObject* fx =
            combatlinks::spawn(w, Effect, transform().position(), transform().rotation()))
        w.destroy(*fx, kEffectLifeTime);
    if (Explosive) blast();
    // Comes after the blast, which still reads the projectile's position and settings.
    w.destroy(object());
}

void DamagePlayer::blast() {
    World& w = world();
    const Vec3 centre = transform().position();
    // Each entry is tested for three independent things, so one object can be wrecked, hurt and
    // pushed. The player component and the body are looked up on the collider's own object, not on
    // its parents.
    for (SceneObject* hit : combatlinks::overlapSphere(w, centre, ExplosionRadius)) {
        if (!hit) continue;
        if (isTrafficCarPart(*hit)) {
            if (auto* checker = combatlinks::carDestruction(w)) checker->show_damgaecar(hit);
        }
        if (auto* player = hit->component<DamageManagerPlayer>()) player->ApplyDamage(Damage);
        if (combatlinks::hasBody(*hit))
            combatlinks::addExplosionForce(*hit, ExplosionForce, centre, ExplosionRadius,
                                           kUpwardsModifier);
    }
}
