// Cost of one headless frame of the gameplay scene City with its traffic, passers-by and the
// player's rig (every behaviour's callbacks, the traffic's look-ahead rays, the physics step),
// against the same bodies stepped by plain Bullet code: the same static colliders and
// triggers, the same kinematic traffic cars moved every step, the same dynamic bodies, the
// same shapes. Frames are one physics step long (1/50 s) on both sides, so each iteration is
// one physics step plus, on the World's side, one frame of game logic.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "StartedCity.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/ShapeCache.h"
#include "world/TrafficSpawner.h"

namespace {

using sb::PhysicsWorld;
using sb::Vec3;

constexpr float kStep = sb::Time::kPhysicsStep;

// The City scene loaded and past its briefing, with two seconds of traffic behind it.
struct LoadedCity {
    sb::World world;
    std::string error;

    LoadedCity() : error(bench::startCity(world, kStep, 100)) {
        if (error.empty() && !world.findComponent<TrafficSpawner>()) error = "City has no traffic";
    }
};

btTransform toBullet(const Vec3& p, const sb::Quat& q) {
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
}

// The physics of the loaded city rebuilt in plain Bullet, and what a game loop on plain
// Bullet would do each step: move the kinematic cars, step, read back the moving bodies.
struct RawCity {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    sb::ShapeCache shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btCompoundShape>> compounds;
    struct Car {
        std::unique_ptr<btRigidBody> body;
        btTransform start;
        btVector3 forward;
        float travelled = 0;
    };
    std::vector<Car> cars;
    std::vector<std::unique_ptr<btRigidBody>> dynamics;
    std::vector<btTransform> poses;
    int colliders = 0;

    explicit RawCity(sb::World& city) {
        world.setGravity(btVector3(0, PhysicsWorld::kGravity, 0));
        world.setForceUpdateAllAabbs(false);
        std::map<sb::RigidBody*, std::vector<sb::Collider*>> bodies;
        for (sb::Collider* c : city.findComponents<sb::Collider>()) {
            if (!c->isActiveAndEnabled()) continue;
            ++colliders;
            if (sb::RigidBody* rb = c->attachedRigidbody()) {
                bodies[rb].push_back(c);
                continue;
            }
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes.acquire(c->shapeKey(c->transform().lossyScale())));
            o->setWorldTransform(
                toBullet(c->transform().transformPoint(c->center()), c->transform().rotation()));
            int flags = btCollisionObject::CF_STATIC_OBJECT;
            if (c->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            o->setCollisionFlags(flags);
            world.addCollisionObject(
                o.get(), btBroadphaseProxy::StaticFilter,
                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            // Asleep, as the game keeps its static colliders: an awake one has its bounds
            // worked out again and moved in the broadphase every step, work the game never does.
            o->forceActivationState(ISLAND_SLEEPING);
            statics.push_back(std::move(o));
        }
        for (auto& [rb, parts] : bodies) {
            // The body's shape: its one collider placed where it is, or a compound of them.
            const sb::Transform& bt = rb->transform();
            btCollisionShape* shape = nullptr;
            btTransform pose = toBullet(bt.position(), bt.rotation());
            if (parts.size() == 1) {
                sb::Collider* c = parts[0];
                shape = shapes.acquire(c->shapeKey(c->transform().lossyScale()));
                pose =
                    toBullet(c->transform().transformPoint(c->center()), c->transform().rotation());
            } else {
                auto compound = std::make_unique<btCompoundShape>();
                const btTransform inv = pose.inverse();
                for (sb::Collider* c : parts) {
                    compound->addChildShape(
                        inv * toBullet(c->transform().transformPoint(c->center()),
                                       c->transform().rotation()),
                        shapes.acquire(c->shapeKey(c->transform().lossyScale())));
                }
                shape = compound.get();
                compounds.push_back(std::move(compound));
            }
            if (rb->isKinematic()) {
                btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
                auto body = std::make_unique<btRigidBody>(info);
                body->setCollisionFlags(body->getCollisionFlags() |
                                        btCollisionObject::CF_KINEMATIC_OBJECT);
                body->setActivationState(DISABLE_DEACTIVATION);
                body->setWorldTransform(pose);
                world.addRigidBody(body.get(), btBroadphaseProxy::KinematicFilter,
                                   btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^
                                       btBroadphaseProxy::KinematicFilter);
                const Vec3 f = bt.forward();
                cars.push_back({std::move(body), pose, btVector3(f.x, 0, f.z), 0});
            } else {
                btVector3 inertia(0, 0, 0);
                shape->calculateLocalInertia(rb->mass(), inertia);
                btRigidBody::btRigidBodyConstructionInfo info(rb->mass(), nullptr, shape, inertia);
                auto body = std::make_unique<btRigidBody>(info);
                body->setWorldTransform(pose);
                body->setSleepingThresholds(PhysicsWorld::kSleepLinearSpeed,
                                            PhysicsWorld::kSleepAngularSpeed);
                body->setDamping(PhysicsWorld::dampingFromDrag(rb->drag()),
                                 PhysicsWorld::dampingFromDrag(rb->angularDrag()));
                if (!rb->useGravity()) body->setGravity(btVector3(0, 0, 0));
                if (rb->freezeRotation()) body->setAngularFactor(0);
                world.addRigidBody(body.get(), btBroadphaseProxy::DefaultFilter,
                                   btBroadphaseProxy::AllFilter);
                dynamics.push_back(std::move(body));
            }
        }
        poses.resize(dynamics.size());
    }
    ~RawCity() {
        for (auto& c : cars)
            world.removeRigidBody(c.body.get());
        for (auto& d : dynamics)
            world.removeRigidBody(d.get());
        for (auto& s : statics)
            world.removeCollisionObject(s.get());
    }

    void step() {
        // Cars drive up and down 40 m of their lane at 10 m/s.
        for (Car& c : cars) {
            c.travelled += 10 * kStep;
            const float t = std::fmod(c.travelled, 80.0f);
            const float along = t < 40 ? t : 80 - t;
            btTransform pose = c.start;
            pose.setOrigin(c.start.getOrigin() + c.forward * along);
            c.body->setWorldTransform(pose);
        }
        world.stepSimulation(kStep, 0);
        for (size_t i = 0; i < dynamics.size(); ++i) {
            if (dynamics[i]->isActive()) poses[i] = dynamics[i]->getWorldTransform();
        }
    }
};

void BM_CityPhysicsOnly(benchmark::State& state) {
    LoadedCity city;
    if (!city.error.empty()) {
        state.SkipWithError(city.error.c_str());
        return;
    }
    auto started = gContactStartedCallback;
    auto ended = gContactEndedCallback;
    gContactStartedCallback = nullptr;
    gContactEndedCallback = nullptr;
    {
        RawCity raw(city.world);
        for (int i = 0; i < 50; ++i)
            raw.step();
        for (auto _ : state) {
            raw.step();
            benchmark::ClobberMemory();
        }
        state.counters["colliders"] = raw.colliders;
        state.counters["cars"] = static_cast<double>(raw.cars.size());
        state.counters["dynamic"] = static_cast<double>(raw.dynamics.size());
    }
    gContactStartedCallback = started;
    gContactEndedCallback = ended;
}
BENCHMARK(BM_CityPhysicsOnly)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly();

void BM_CityFrame(benchmark::State& state) {
    LoadedCity city;
    if (!city.error.empty()) {
        state.SkipWithError(city.error.c_str());
        return;
    }
    PhysicsWorld& physics = PhysicsWorld::of(city.world);
    const int64_t stepsBefore = physics.stepCount();
    int64_t frames = 0;
    for (auto _ : state) {
        city.world.frame(kStep);
        ++frames;
        benchmark::ClobberMemory();
    }
    if (physics.stepCount() - stepsBefore != frames)
        state.SkipWithError("not one physics step per frame");
    auto* spawner = city.world.findComponent<TrafficSpawner>();
    state.counters["cars"] = spawner ? spawner->drivingCount() : 0;
    state.counters["behaviours"] = city.world.behaviourCount();
    state.counters["colliders"] = physics.colliderCount();
    state.counters["objects"] = static_cast<double>(city.world.objectCount());
}
BENCHMARK(BM_CityFrame)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly();

}  // namespace
