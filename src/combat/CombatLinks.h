#pragma once

#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"

namespace sb {
class AudioClip;
class AudioSource;
class Collider;
class Image;
class Prefab;
class Sprite;
class World;
}  // namespace sb

class GameDialogs_QVD1;
class RoboTransformControler_QVD1;
class RocketColisionChecker_QVD1;

// The platform and game services the combat code drives, gathered here so each call site
// stays one line. Every function accepts a missing target or template and then does nothing
// (or returns null/false).
namespace combatlinks {

// hp - damage without wrapping around, whatever damage content hands in.
int subtractHitPoints(int hp, int damage);

// The components other code finds through the two well-known tags.
RoboTransformControler_QVD1* playerController(sb::World& world);  // on "controls"
RocketColisionChecker_QVD1* carDestruction(sb::World& world);     // on "controls"
GameDialogs_QVD1* dialogs(sb::World& world);                      // on "MainCamera"

// A copy of the template at the given world pose, as a root of the active scene.
sb::SceneObject* spawn(sb::World& world, const sb::Asset<sb::Prefab>& prefab,
                       const sb::Vec3& position, const sb::Quat& rotation);

// Audio: a one-shot on a source (one-shots do not cut each other off), and a one-shot at a
// point in the world.
void playOneShot(const sb::Ref<sb::AudioSource>& source, const sb::Asset<sb::AudioClip>& clip);
void playClipAtPoint(sb::World& world, const sb::Asset<sb::AudioClip>& clip,
                     const sb::Vec3& position);
sb::Ref<sb::AudioSource> audioSourceOf(const sb::SceneObject& object);
// One clip chosen uniformly with the world's random source; null for an empty list.
const sb::Asset<sb::AudioClip>* pickClip(sb::World& world,
                                         const std::vector<sb::Asset<sb::AudioClip>>& clips);

// UI: a filled image's fill (clamped to [0, 1]) and the sprite of an object's image.
void setFill(const sb::Ref<sb::Image>& image, float fill);
void setSprite(sb::SceneObject* object, const sb::Asset<sb::Sprite>& sprite);

// Physics on an object's own rigid body.
bool hasBody(const sb::SceneObject& object);
// The object's rigid body, added (with default settings) if it has none.
void ensureBody(sb::SceneObject& object);
sb::Vec3 velocity(const sb::SceneObject& object);
void setVelocity(sb::SceneObject& object, const sb::Vec3& v);
void addForce(sb::SceneObject& object, const sb::Vec3& force);  // continuous, this step
void addImpulse(sb::SceneObject& object, const sb::Vec3& impulse);
void addExplosionForce(sb::SceneObject& object, float force, const sb::Vec3& centre, float radius,
                       float upwardsModifier);
// The objects of every collider overlapping the sphere, once per collider, in the order the
// physics returns them.
std::vector<sb::SceneObject*> overlapSphere(sb::World& world, const sb::Vec3& centre, float radius);
// Makes the physics ignore contacts between the two objects' colliders; false (and nothing
// done) when either has no collider.
bool ignoreContacts(sb::SceneObject& a, sb::SceneObject& b);
sb::SceneObject& objectOf(sb::Collider& collider);
// A physical block: a unit box collider (scaled with the object) and a rigid body of `mass`,
// as debris (blocks pass through each other and collide with everything else).
void addBlockBody(sb::SceneObject& object, float mass);

}  // namespace combatlinks
