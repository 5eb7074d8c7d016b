#include "player/CharterScript.h"

#include <cmath>

#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"

SB_REFLECT(CharterScript, sb::Behaviour) {
    r.field("speed", &CharterScript::speed)
        .describe("Walking speed of the pedestrian along its path, in metres per second");
    r.field("Targets", &CharterScript::Targets)
        .describe(
            "The path's way points in walking order, filled at the first run from the children of "
            "pathsGiven");
    r.field("pathsGiven", &CharterScript::pathsGiven)
        .describe("The object whose children, in child order, are the looped path's way points");
    r.field("frontoffSets", &CharterScript::frontoffSets)
        .describe("Offset from the walker to the origin of its look-ahead ray");
    r.field("isCollideWithPoliceCar", &CharterScript::isCollideWithPoliceCar)
        .describe("Set while the police-car model is right in front: the pedestrian halts");
    r.field("isComplete", &CharterScript::isComplete)
        .describe("Set at the path's last way point, before heading back to the first; read only");
    r.field("counter", &CharterScript::counter)
        .describe("Index of the way point being walked to; read only");
    r.property("hit", &CharterScript::hit, &CharterScript::setHit)
        .describe(
            "What the look-ahead ray met at this frame's look (null when nothing; while no "
            "police-car model has a collider the ray is cast when this is read); read only");
}

void CharterScript::onStart() {
    Targets.clear();
    facing_.forget();
    if (sb::SceneObject* path = pathsGiven.get()) {
        for (sb::SceneObject* waypoint : path->transform().children())
            Targets.emplace_back(waypoint);
    }
    counter = 0;
}

void CharterScript::onFrame() {
    sb::Transform& self = transform();
    sb::PhysicsWorld& physics = sb::PhysicsWorld::of(world());
    lookFrom_ = self.position() + frontoffSets;
    lookAlong_ = self.forward();
    // Only the police-car model halts the walk. While none has a collider, the ray's answer
    // cannot change what the walker does, and a dozen walkers' rays are a good part of a
    // city frame: the world is readied as the ray would have readied it, and the ray is cast
    // when somebody reads what it met. Colliders made this frame are tested apart by a ray
    // cast now and not seen by one cast later, so then it is cast now.
    if (physics.collidersOnObjectsNamed(kBlockerName) == 0 && !physics.prepareForQueries()) {
        hit_.reset();
        lookPending_ = true;
        walk();
        return;
    }
    lookPending_ = false;
    auto found = physics.raycast(lookFrom_, lookAlong_, kLookAhead);
    hit_.reset(found ? found->object : nullptr);
    if (found && found->object && found->object->name() == kBlockerName) return;
    walk();
}

sb::Ref<sb::SceneObject> CharterScript::hit() const {
    if (lookPending_) {
        lookPending_ = false;
        // Against the colliders as placed, readying nothing: reading must not change what the
        // physics does next. Until a step or a change of colliders, that is what the look saw.
        auto found = sb::PhysicsWorld::of(world()).raycastPlaced(lookFrom_, lookAlong_, kLookAhead);
        hit_.reset(found ? found->object : nullptr);
    }
    return hit_;
}

void CharterScript::walk() {
    if (isCollideWithPoliceCar) return;
    // A path without waypoints, or whose waypoint is gone, leaves the walker standing.
    if (counter < 0 || counter >= static_cast<int>(Targets.size())) return;
    sb::SceneObject* waypoint = Targets[static_cast<size_t>(counter)].get();
    if (!waypoint) return;

    sb::Transform& self = transform();
    const sb::Vec3 goal = waypoint->transform().position();
    const sb::Vec3 from = self.position();
    const sb::Vec3 pos = sb::math::moveTowards(from, goal, speed * world().time().deltaTime);

    // Upright: face the waypoint at the own height. Standing on it there is no direction.
    // Placed and turned in one go, so that what hangs below hears of the move once.
    const sb::Vec3 ahead(goal.x - pos.x, 0.0f, goal.z - pos.z);
    if (ahead.x * ahead.x + ahead.z * ahead.z > 1e-8f)
        self.setPositionAndRotation(pos, facing_.towards(from, goal, ahead, pos));
    else
        self.setPosition(pos);

    if (sb::math::length(pos - goal) < kArrived) {
        if (!isComplete) {
            if (counter + 1 < static_cast<int>(Targets.size())) {
                ++counter;
            } else {
                isComplete = true;
            }
        } else {
            counter = 0;
            isComplete = false;
        }
    }
}
