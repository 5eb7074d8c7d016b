// A kiosk of the gameplay scene (City) blown apart into its 125 blocks: the frame in which it
// happens and the 60 frames after it, judged against plain Bullet doing the same collapse.
//
// The game's side: City as loaded from its file, run headless at 60 frames a second; after
// the scene has settled and 120 plain frames have been timed, the first kiosk is blasted as a
// player's shot would (its intact building hidden, its rubble spawned in its place), and the
// rubble falls apart as soon as it starts. What the explosion adds to a frame is that frame's
// time less the median plain frame.
//
// The baseline (BM_RawBulletCollapse): a plain btDiscreteDynamicsWorld holding the city's same
// static colliders (solid and triggers, asleep as the game keeps them), the same 125 box bodies
// (size, mass, damping, sleep thresholds, sweep settings, first push) created in the spike
// frame, stepped by one physics step in exactly the frames in which the game took one, with the
// moving bodies' poses read back after each step as a game loop on plain Bullet would.
//
// Reported: spike_vs_raw_ratio, the spike frame's added time over the baseline's spike frame;
// worst_after_vs_raw_ratio, the worst added time of the next 60 frames over the worst of the
// baseline's same 60 frames. Each repetition is a fresh City with the baseline run right after
// it; the runner reports the median and spread over the repetitions. Also: the old ratios over the
// median plain frame, the blocks at rest ten seconds on (game and baseline), and the shapes the
// blocks added (one, shared).
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "combat/ExplosionBuilding.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/ShapeCache.h"
#include "world/BuildingBlast.h"

namespace {

// Frames are timed in the thread's CPU time: on a machine shared with other work a frame
// that was merely waiting for a core would otherwise pass for a slow one.
struct Clock {
    using time_point = double;
    static double now() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    }
};
using sb::PhysicsWorld;
using sb::Vec3;

constexpr float kFrame = 1.0f / 60;
constexpr int kWarmup = 120;  // the scene's own start-up settles first
constexpr int kPlain = 120;
constexpr int kAfter = 60;
constexpr int kFrames = 1 + kAfter;  // the spike frame and the ones after it
constexpr int kRest = 600;           // ten seconds on, the blocks should be at rest
constexpr int kRepetitions = 7;

double seconds(Clock::time_point since) {
    return Clock::now() - since;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

btTransform toBullet(const Vec3& p, const sb::Quat& q) {
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
}

// Everything the baseline needs to do the game's collapse: read from the game's world.
struct Collapse {
    struct Static {
        sb::ShapeKey key;
        btTransform pose;
        bool trigger = false;
    };
    struct Block {
        Vec3 position{0};
        Vec3 velocity{0};  // the explosion's push, as the first step applies it
    };
    std::vector<Static> statics;
    std::vector<Block> blocks;
    sb::ShapeKey blockShape;
    float blockMass = 0, drag = 0, angularDrag = 0;
    bool debris = false;         // the blocks sweep only steps longer than their size
    bool stepped[kFrames] = {};  // whether the game took a physics step in each frame
};

// One run of the game's side.
struct GameRun {
    std::string error;
    double plainMedian = 0;
    double frames[kFrames] = {};
    int asleep = 0, blocks = 0, newShapes = 0;
    Collapse collapse;
};

// The blocks as ExplosionBuilding lays them out and pushes them.
void describeBlocks(const ExplosionBuilding& b, const Vec3& at, Collapse& out) {
    const float size = b.cubeSize;
    const Vec3 pivot(size * static_cast<float>(b.cubesInRow) * 0.5f);
    for (int x = 0; x < b.cubesInRow; ++x) {
        for (int y = 0; y < b.cubesInRow; ++y) {
            for (int z = 0; z < b.cubesInRow; ++z) {
                Collapse::Block block;
                block.position = at + Vec3(x, y, z) * size - pivot;
                const float distance = glm::length(block.position - at);
                if (distance <= b.explosionRadius) {
                    Vec3 dir = block.position - (at - Vec3(0, b.explosionUpward, 0));
                    dir = glm::normalize(dir);
                    const float force = b.explosionForce * (1 - distance / b.explosionRadius);
                    block.velocity = dir * (force * sb::Time::kPhysicsStep / size);
                }
                out.blocks.push_back(block);
            }
        }
    }
}

GameRun runGame() {
    GameRun run;
    sb::World world;
    if (!sb::SceneManager::of(world).loadScene("City")) {
        run.error = "City does not load: " + sb::SceneManager::of(world).lastError();
        return run;
    }
    // The briefing holds the game: time set going once it is up, as after its start button.
    world.frame(kFrame);
    world.frame(kFrame);
    world.setTimeScale(1);
    for (int i = 0; i < kWarmup; ++i)
        world.frame(kFrame);
    std::vector<double> plain;
    for (int i = 0; i < kPlain; ++i) {
        auto t0 = Clock::now();
        world.frame(kFrame);
        plain.push_back(seconds(t0));
    }
    run.plainMedian = median(plain);

    BuildingBlast* kiosk = nullptr;
    for (BuildingBlast* b : world.findComponents<BuildingBlast>()) {
        if (b->object().name().rfind("kiosk", 0) == 0) {
            kiosk = b;
            break;
        }
    }
    if (!kiosk) {
        run.error = "City has no kiosk";
        return run;
    }
    PhysicsWorld& physics = PhysicsWorld::of(world);
    const int shapesBefore = physics.sharedShapeCount();
    kiosk->Blast();
    const auto rubble = world.findComponents<ExplosionBuilding>();
    if (rubble.size() != 1) {
        run.error = "the kiosk's blast did not bring its rubble";
        return run;
    }
    ExplosionBuilding& building = *rubble[0];
    const Vec3 at = building.transform().position();

    // The rubble starts and falls apart in the first of these frames.
    for (int i = 0; i < kFrames; ++i) {
        const int64_t steps = physics.stepCount();
        auto t0 = Clock::now();
        world.frame(kFrame);
        run.frames[i] = seconds(t0);
        run.collapse.stepped[i] = physics.stepCount() != steps;
    }
    run.newShapes = physics.sharedShapeCount() - shapesBefore;

    Collapse& c = run.collapse;
    describeBlocks(building, at, c);
    for (sb::Collider* col : world.findComponents<sb::Collider>()) {
        if (!col->isActiveAndEnabled()) continue;
        const sb::Transform& t = col->transform();
        if (sb::RigidBody* rb = col->attachedRigidbody()) {
            if (rb->object().name() == "Cube" && c.blockMass == 0) {
                c.blockShape = col->shapeKey(t.lossyScale());
                c.blockMass = rb->mass();
                c.drag = rb->drag();
                c.angularDrag = rb->angularDrag();
                c.debris = rb->isDebris();
            }
            continue;
        }
        c.statics.push_back({col->shapeKey(t.lossyScale()),
                             toBullet(t.transformPoint(col->center()), t.rotation()),
                             col->isTrigger()});
    }

    for (int i = 0; i < kRest; ++i)
        world.frame(kFrame);
    for (sb::RigidBody* rb : world.findComponents<sb::RigidBody>()) {
        if (rb->object().name() != "Cube") continue;
        ++run.blocks;
        run.asleep += rb->isSleeping();
    }
    if (run.blocks != static_cast<int>(c.blocks.size()) || c.blockMass <= 0)
        run.error = "the rubble did not make its blocks";
    return run;
}

// The same collapse in plain Bullet, frame by frame: its time in each of the game's frames.
struct RawRun {
    double frames[kFrames] = {};
    int asleep = 0;
};

RawRun runRaw(const Collapse& c) {
    // Bullet's manifold hooks are process-wide; the plain run goes without them.
    auto started = gContactStartedCallback;
    auto ended = gContactEndedCallback;
    gContactStartedCallback = nullptr;
    gContactEndedCallback = nullptr;
    RawRun run;
    {
        btDefaultCollisionConfiguration config;
        btCollisionDispatcher dispatcher(&config);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
        world.setGravity(btVector3(0, PhysicsWorld::kGravity, 0));
        world.setForceUpdateAllAabbs(false);
        sb::ShapeCache shapes;

        std::vector<std::unique_ptr<btCollisionObject>> statics;
        for (const Collapse::Static& s : c.statics) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes.acquire(s.key));
            o->setWorldTransform(s.pose);
            int flags = btCollisionObject::CF_STATIC_OBJECT;
            if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            o->setCollisionFlags(flags);
            world.addCollisionObject(
                o.get(), btBroadphaseProxy::StaticFilter,
                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            // Asleep, so that resting bodies on them cost nothing.
            o->forceActivationState(ISLAND_SLEEPING);
            statics.push_back(std::move(o));
        }
        // A few steps of the empty city first, as the game's world has had.
        for (int i = 0; i < 10; ++i)
            world.stepSimulation(sb::Time::kPhysicsStep, 0);

        std::vector<std::unique_ptr<btRigidBody>> bodies;
        std::vector<btTransform> poses(c.blocks.size());
        const float half =
            std::min({c.blockShape.dims.x, c.blockShape.dims.y, c.blockShape.dims.z});
        for (int i = 0; i < kFrames; ++i) {
            auto t0 = Clock::now();
            if (i == 0) {
                btCollisionShape* shape = shapes.acquire(c.blockShape);
                btVector3 inertia(0, 0, 0);
                shape->calculateLocalInertia(c.blockMass, inertia);
                for (const Collapse::Block& b : c.blocks) {
                    btRigidBody::btRigidBodyConstructionInfo info(c.blockMass, nullptr, shape,
                                                                  inertia);
                    auto body = std::make_unique<btRigidBody>(info);
                    btTransform pose(btQuaternion::getIdentity(),
                                     btVector3(b.position.x, b.position.y, b.position.z));
                    body->setWorldTransform(pose);
                    body->setInterpolationWorldTransform(pose);
                    body->setSleepingThresholds(PhysicsWorld::kSleepLinearSpeed,
                                                PhysicsWorld::kSleepAngularSpeed);
                    body->setDamping(PhysicsWorld::dampingFromDrag(c.drag),
                                     PhysicsWorld::dampingFromDrag(c.angularDrag));
                    body->setCcdMotionThreshold(c.debris
                                                    ? PhysicsWorld::debrisCcdMotionThreshold(half)
                                                    : PhysicsWorld::ccdMotionThreshold(half));
                    body->setCcdSweptSphereRadius(PhysicsWorld::ccdSweptSphereRadius(half));
                    body->setLinearVelocity(btVector3(b.velocity.x, b.velocity.y, b.velocity.z));
                    world.addRigidBody(body.get(), btBroadphaseProxy::DefaultFilter,
                                       btBroadphaseProxy::AllFilter);
                    bodies.push_back(std::move(body));
                }
            }
            if (c.stepped[i]) {
                world.stepSimulation(sb::Time::kPhysicsStep, 0);
                for (size_t k = 0; k < bodies.size(); ++k) {
                    if (bodies[k]->isActive()) poses[k] = bodies[k]->getWorldTransform();
                }
            }
            run.frames[i] = seconds(t0);
            benchmark::DoNotOptimize(poses.data());
        }
        // The rest of the ten seconds, for the count of blocks at rest.
        for (int i = 0; i < kRest * 5 / 6; ++i)
            world.stepSimulation(sb::Time::kPhysicsStep, 0);
        for (auto& b : bodies) {
            run.asleep += b->getActivationState() == ISLAND_SLEEPING;
            world.removeRigidBody(b.get());
        }
        for (auto& s : statics)
            world.removeCollisionObject(s.get());
    }
    gContactStartedCallback = started;
    gContactEndedCallback = ended;
    return run;
}

double worstAfter(const double (&frames)[kFrames], double less = 0) {
    double worst = -1e9;
    for (int i = 1; i < kFrames; ++i)
        worst = std::max(worst, frames[i] - less);
    return worst;
}

void BM_ExplosionSpike(benchmark::State& state) {
    sb::setLogEcho(false);
    sb::Assets::setContentRoots({SHIFTBOT_GENERATED_CONTENT_DIR, SHIFTBOT_CONTENT_DIR});
    for (auto _ : state) {
        GameRun game = runGame();
        if (!game.error.empty()) {
            state.SkipWithError(game.error.c_str());
            return;
        }
        RawRun raw = runRaw(game.collapse);
        state.SetIterationTime(game.frames[0]);

        const double base = game.plainMedian;
        const double spike = game.frames[0] - base;
        const double worst = worstAfter(game.frames, base);
        state.counters["spike_vs_raw_ratio"] = spike / raw.frames[0];
        state.counters["worst_after_vs_raw_ratio"] = worst / worstAfter(raw.frames);
        state.counters["spike_added_ms"] = spike * 1e3;
        state.counters["raw_spike_ms"] = raw.frames[0] * 1e3;
        state.counters["worst_added_ms"] = worst * 1e3;
        state.counters["raw_worst_ms"] = worstAfter(raw.frames) * 1e3;
        state.counters["spike_ratio"] = game.frames[0] / base;
        state.counters["worst_after_ratio"] = worstAfter(game.frames) / base;
        state.counters["median_frame_ms"] = base * 1e3;
        state.counters["spike_stepped"] = game.collapse.stepped[0];
        state.counters["blocks_asleep"] = game.asleep;     // of 125, ten seconds later
        state.counters["raw_blocks_asleep"] = raw.asleep;  // the same in plain Bullet
        state.counters["new_shapes"] = game.newShapes;     // the 125 blocks share one box shape
    }
}
// One iteration a repetition: the spread over the repetitions is the spread of whole runs.
BENCHMARK(BM_ExplosionSpike)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMicrosecond);

// The baseline on its own: the game's collapse (read from a run of the game, outside the
// timing) done by plain Bullet. Its time is the spike frame.
void BM_RawBulletCollapse(benchmark::State& state) {
    sb::setLogEcho(false);
    sb::Assets::setContentRoots({SHIFTBOT_GENERATED_CONTENT_DIR, SHIFTBOT_CONTENT_DIR});
    static const GameRun game = runGame();
    if (!game.error.empty()) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    for (auto _ : state) {
        RawRun raw = runRaw(game.collapse);
        state.SetIterationTime(raw.frames[0]);
        state.counters["raw_worst_ms"] = worstAfter(raw.frames) * 1e3;
        state.counters["blocks_asleep"] = raw.asleep;
    }
    state.counters["statics"] = static_cast<double>(game.collapse.statics.size());
}
BENCHMARK(BM_RawBulletCollapse)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
