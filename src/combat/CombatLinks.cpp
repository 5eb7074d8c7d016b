/*
 * Finds the component a call needs and forwards to it, so damage and explosion code can act on an
 * object without first asking whether it has a rigid body, a collider or an image. The functions
 * keep no state between calls, so a component added or removed meanwhile is seen by the next call.
 * The lookups by tag or component can return null, and their callers must check for it.
 */
#include "combat/CombatLinks.h"

#include <limits>

#include "combat/RocketColisionChecker_QVD1.h"
#include "mission/GameDialogs_QVD1.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Prefab.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "player/RoboTransformControler_QVD1.h"

using namespace sb;

namespace combatlinks {

int subtractHitPoints(int hp, int damage) {
    // The subtraction is done in long long because int overflow is undefined behaviour. With hp -2
    // and damage 2147483647 the result, -2147483649, is raised to the lowest int; negative damage
    // adds hit points and is capped at the highest int in the same way.
    const long long r = static_cast<long long>(hp) - damage;
    if (r < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

namespace {
template <class T>
T* onTagged(World& world, const char* tag) {
    // Only the one object that the world returns for the tag is asked. If it has no T the result
    // is null, even when another object with the same tag has one.
    SceneObject* o = world.findWithTag(tag);
    return o ? o->component<T>() : nullptr;
}
}  // namespace

RoboTransformControler_QVD1* playerController(World& world) {
    return onTagged<RoboTransformControler_QVD1>(world, "controls");
}
RocketColisionChecker_QVD1* carDestruction(World& world) {
    return onTagged<RocketColisionChecker_QVD1>(world, "controls");
}
GameDialogs_QVD1* dialogs(World& world) {
    return onTagged<GameDialogs_QVD1>(world, "MainCamera");
}

SceneObject* spawn(World& world, const Asset<Prefab>& prefab, const Vec3& position,
                   const Quat& rotation) {
    // Returning null for an unset template lets callers such as DamagePlayer::Active schedule the
    // removal of an effect only when there is one.
    if (!prefab) return nullptr;
    return sb::instantiate(world, prefab, position, rotation);
}

void playOneShot(const Ref<AudioSource>& source, const Asset<AudioClip>& clip) {
    AudioSource* s = source.get();
    if (s && clip) s->playOneShot(clip);
}

void playClipAtPoint(World& world, const Asset<AudioClip>& clip, const Vec3& position) {
    if (clip) AudioSource::playClipAtPoint(world, clip, position);
}

Ref<AudioSource> audioSourceOf(const SceneObject& object) {
    return Ref<AudioSource>(object.component<AudioSource>());
}
const Asset<AudioClip>* pickClip(World& world, const std::vector<Asset<AudioClip>>& clips) {
    if (clips.empty()) return nullptr;
    // The index must stay below size(), so this depends on range leaving out its upper bound:
    // three clips need 0, 1 or 2. The pointer refers into the caller's vector and must not be kept
    // once that vector changes.
    return &clips[static_cast<size_t>(world.random().range(0, static_cast<int>(clips.size())))];
}

void setFill(const Ref<Image>& image, float fill) {
    // Hit points may drop below zero, so the clamp matters: -50 of 2000 arrives as -0.025 and is
    // drawn as an empty bar.
    if (Image* i = image.get()) i->setFillAmount(math::clamp01(fill));
}

void setSprite(SceneObject* object, const Asset<Sprite>& sprite) {
    Image* image = object ? object->component<Image>() : nullptr;
    if (image) image->sprite = sprite;
}

bool hasBody(const SceneObject& object) {
    return object.component<RigidBody>() != nullptr;
}

void ensureBody(SceneObject& object) {
    // An existing body is kept together with its mass and velocity; only an object without one
    // gets a new body.
    if (!object.component<RigidBody>()) object.add<RigidBody>();
}

Vec3 velocity(const SceneObject& object) {
    const RigidBody* body = object.component<RigidBody>();
    // Zero can mean a body at rest or no body at all; hasBody tells the two apart.
    return body ? body->velocity() : Vec3(0);
}

void setVelocity(SceneObject& object, const Vec3& v) {
    if (RigidBody* body = object.component<RigidBody>()) body->setVelocity(v);
}

void addForce(SceneObject& object, const Vec3& force) {
    if (RigidBody* body = object.component<RigidBody>()) body->addForce(force, ForceMode::Force);
}

void addImpulse(SceneObject& object, const Vec3& impulse) {
    if (RigidBody* body = object.component<RigidBody>())
        body->addForce(impulse, ForceMode::Impulse);
}

void addExplosionForce(SceneObject& object, float force, const Vec3& centre, float radius,
                       float upwardsModifier) {
    if (RigidBody* body = object.component<RigidBody>())
        body->addExplosionForce(force, centre, radius, upwardsModifier);
}
std::vector<SceneObject*> overlapSphere(World& world, const Vec3& centre, float radius) {
    std::vector<SceneObject*> out;
    // The objects are gathered into a list of their own. One with two colliders in the sphere is
    // listed twice, so code that acts per entry acts on it twice.
    for (Collider* c : PhysicsWorld::of(world).overlapSphere(centre, radius))
        out.push_back(&c->object());
    return out;
}

bool ignoreContacts(SceneObject& a, SceneObject& b) {
    Collider* ca = a.component<Collider>();
    Collider* cb = b.component<Collider>();
    if (!ca || !cb) return false;
    PhysicsWorld::of(a.world()).ignoreContacts(*ca, *cb);
    return true;
}
SceneObject& objectOf(Collider& collider) {
    return collider.object();
}

void addBlockBody(SceneObject& object, float mass) {
    // Both components are added without a check, unlike in ensureBody, so the object should come
    // here without a collider or body, as a newly created block does.
    object.add<BoxCollider>();
    auto& body = object.add<RigidBody>();
    body.setMass(mass);
    // A building's blocks fly off together and pile up where they land.
    body.setDebris(true);
}

}  // namespace combatlinks
