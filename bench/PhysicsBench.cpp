// Cost of stepping 1,000 free boxes that fall onto a ground: eight buildings blowing apart
// into 5 x 5 x 5 blocks of 0.2 m and 0.2 kg, each pushed by the building's explosion (force 50,
// radius 4, upward modifier 0.4), flying, landing, piling up and going to sleep. Once by plain
// Bullet code written here, once through the World with RigidBody and BoxCollider components.
// Both use the same broadphase, solver, shapes, sleeping, damping and continuous-collision
// settings and run the same 400 steps (8 s) from the same start, so the ratio of their times
// per step is the cost of the component layer: transform sync, write-back, contact tracking.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/ShapeCache.h"

namespace {

using sb::PhysicsWorld;
using sb::Vec3;

constexpr int kBuildings = 8;
constexpr int kPerEdge = 5;
constexpr int kPerBuilding = kPerEdge * kPerEdge * kPerEdge;
constexpr int kBoxes = kBuildings * kPerBuilding;
constexpr float kBlock = 0.2f;  // edge and mass
constexpr float kForce = 50, kRadius = 4, kUpward = 0.4f;
constexpr float kStep = sb::Time::kPhysicsStep;
constexpr int kSteps = 400;

// Buildings 10 m apart in two rows, at three heights above the ground.
Vec3 buildingCentre(int building) {
    return {(building % 4) * 10.0f - 15.0f, 1.0f + (building % 3) * 0.5f, (building / 4) * 10.0f};
}

// As a building lays out its blocks: from half the cube below its centre, edge by edge.
Vec3 blockPosition(int i) {
    int cell = i % kPerBuilding;
    int x = cell / (kPerEdge * kPerEdge), y = (cell / kPerEdge) % kPerEdge, z = cell % kPerEdge;
    return buildingCentre(i / kPerBuilding) + Vec3(x, y, z) * kBlock - Vec3(kBlock * kPerEdge / 2);
}

// The push of an explosion written out for plain Bullet: a force for one step, falling
// linearly to the radius, from a point below the centre.
btVector3 explosionPush(const Vec3& block, const Vec3& centre) {
    btVector3 p(block.x, block.y, block.z), c(centre.x, centre.y, centre.z);
    float distance = (p - c).length();
    if (distance > kRadius) return {0, 0, 0};
    btVector3 dir = (p - (c - btVector3(0, kUpward, 0))).normalized();
    return dir * (kForce * (1 - distance / kRadius) * kStep / kBlock);
}

// What a game loop on plain Bullet would do: step, then read the poses of moving bodies.
struct RawBullet {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(50, 0.5f, 50)};
    btBoxShape blockShape{btVector3(kBlock / 2, kBlock / 2, kBlock / 2)};
    btCollisionObject ground;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    struct Pose {
        btVector3 position;
        btQuaternion rotation;
    };
    std::vector<Pose> poses;

    RawBullet() {
        world.setGravity(btVector3(0, PhysicsWorld::kGravity, 0));
        world.setForceUpdateAllAabbs(false);
        groundShape.setMargin(sb::ShapeCache::boxMargin({50, 0.5f, 50}));
        blockShape.setMargin(sb::ShapeCache::boxMargin(Vec3(kBlock / 2)));

        ground.setCollisionShape(&groundShape);
        ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addCollisionObject(&ground, btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::DefaultFilter);
        ground.forceActivationState(ISLAND_SLEEPING);

        const float mass = kBlock;
        btVector3 inertia;
        blockShape.calculateLocalInertia(mass, inertia);
        for (int i = 0; i < kBoxes; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &blockShape, inertia);
            auto body = std::make_unique<btRigidBody>(info);
            Vec3 p = blockPosition(i);
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}));
            body->setInterpolationWorldTransform(body->getWorldTransform());
            body->setSleepingThresholds(PhysicsWorld::kSleepLinearSpeed,
                                        PhysicsWorld::kSleepAngularSpeed);
            body->setDamping(PhysicsWorld::dampingFromDrag(0),
                             PhysicsWorld::dampingFromDrag(0.05f));
            body->setCcdMotionThreshold(PhysicsWorld::ccdMotionThreshold(kBlock / 2));
            body->setCcdSweptSphereRadius(PhysicsWorld::ccdSweptSphereRadius(kBlock / 2));
            body->setLinearVelocity(explosionPush(p, buildingCentre(i / kPerBuilding)));
            world.addRigidBody(body.get(), btBroadphaseProxy::DefaultFilter,
                               btBroadphaseProxy::AllFilter);
            bodies.push_back(std::move(body));
        }
        poses.resize(bodies.size());
    }
    ~RawBullet() {
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
        world.removeCollisionObject(&ground);
    }

    void step() {
        world.stepSimulation(kStep, 0);
        for (size_t i = 0; i < bodies.size(); ++i) {
            const btRigidBody& b = *bodies[i];
            if (!b.isActive()) continue;
            poses[i] = {b.getWorldTransform().getOrigin(), b.getWorldTransform().getRotation()};
        }
    }
    int sleeping() const {
        int n = 0;
        for (auto& b : bodies)
            n += b->getActivationState() == ISLAND_SLEEPING;
        return n;
    }
};

void BM_RawBulletBoxes(benchmark::State& state) {
    // Bullet's manifold hooks are process-wide; the plain run goes without them.
    auto started = gContactStartedCallback;
    auto ended = gContactEndedCallback;
    gContactStartedCallback = nullptr;
    gContactEndedCallback = nullptr;
    RawBullet raw;
    raw.step();  // as the World's first frame does: bodies in, pushed, one step
    for (auto _ : state) {
        raw.step();
        benchmark::ClobberMemory();
    }
    state.counters["asleep"] = raw.sleeping();
    state.SetItemsProcessed(state.iterations() * kBoxes);
    gContactStartedCallback = started;
    gContactEndedCallback = ended;
}
BENCHMARK(BM_RawBulletBoxes)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);

void BM_WorldBoxes(benchmark::State& state) {
    sb::setLogEcho(false);
    sb::World world;
    sb::Scene& scene = world.createScene("Bench", 0);
    world.startScene(scene);
    sb::SceneObject& ground = world.createObject("ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.transform().setLocalScale({100, 1, 100});
    ground.add<sb::BoxCollider>();
    std::vector<sb::RigidBody*> bodies;
    for (int i = 0; i < kBoxes; ++i) {
        sb::SceneObject& o = world.createObject("block");
        o.transform().setPosition(blockPosition(i));
        o.transform().setLocalScale(Vec3(kBlock));
        o.add<sb::BoxCollider>();
        sb::RigidBody& rb = o.add<sb::RigidBody>();
        rb.setMass(kBlock);
        rb.addExplosionForce(kForce, buildingCentre(i / kPerBuilding), kRadius, kUpward);
        bodies.push_back(&rb);
    }
    PhysicsWorld& physics = PhysicsWorld::of(world);
    world.frame(kStep);  // the bodies join and take their first step
    for (auto _ : state) {
        world.frame(kStep);
        benchmark::ClobberMemory();
    }
    if (physics.stepCount() != kSteps + 1) state.SkipWithError("not one physics step per frame");
    int asleep = 0;
    for (sb::RigidBody* rb : bodies)
        asleep += rb->isSleeping();
    state.counters["asleep"] = asleep;
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_WorldBoxes)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);

}  // namespace
