// The broadphase's rays and sweeps against Bullet's own: fed the same proxies, moves, removals
// and steps, both hand a ray's callback the same leaves in the same order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "platform/physics/Broadphase.h"

namespace sb::test {
namespace {

// A group no proxy here uses: the deferred joining stays out of the comparison.
constexpr int kUnusedGroup = 1 << 20;

struct Recorder : btBroadphaseRayCallback {
    std::vector<int> seen;  // unique ids, in the order they came
    bool process(const btBroadphaseProxy* proxy) override {
        seen.push_back(proxy->m_uniqueId);
        return true;
    }
};

// The ray as btCollisionWorld prepares it for the broadphase.
void aim(Recorder& r, const btVector3& from, const btVector3& to) {
    btVector3 dir = to - from;
    dir.normalize();
    for (int i = 0; i < 3; ++i)
        r.m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
    for (int i = 0; i < 3; ++i)
        r.m_signs[i] = r.m_rayDirectionInverse[i] < 0;
    r.m_lambda_max = dir.dot(to - from);
}

// The same world twice: ours and Bullet's plain one, every operation applied to both.
class Twins {
  public:
    Twins() : ours_(kUnusedGroup, 0), oursDispatch_(&config_), plainDispatch_(&config_) {}
    ~Twins() {
        for (size_t i = 0; i < oursProxies_.size(); ++i) {
            if (!oursProxies_[i]) continue;
            ours_.destroyProxy(oursProxies_[i], &oursDispatch_);
            plain_.destroyProxy(plainProxies_[i], &plainDispatch_);
        }
    }

    int add(const btVector3& lo, const btVector3& hi) {
        oursProxies_.push_back(
            ours_.createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, &oursDispatch_));
        plainProxies_.push_back(
            plain_.createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, &plainDispatch_));
        return static_cast<int>(oursProxies_.size()) - 1;
    }
    void move(int i, const btVector3& lo, const btVector3& hi) {
        ours_.setAabb(oursProxies_[i], lo, hi, &oursDispatch_);
        plain_.setAabb(plainProxies_[i], lo, hi, &plainDispatch_);
    }
    void remove(int i) {
        ours_.destroyProxy(oursProxies_[i], &oursDispatch_);
        plain_.destroyProxy(plainProxies_[i], &plainDispatch_);
        oursProxies_[i] = plainProxies_[i] = nullptr;
    }
    bool alive(int i) const { return oursProxies_[i] != nullptr; }
    void step() {
        ours_.calculateOverlappingPairs(&oursDispatch_);
        plain_.calculateOverlappingPairs(&plainDispatch_);
    }
    int resting() const { return plain_.m_sets[1].m_leaves; }

    // What each hands a ray (or a box swept along it); empty both when neither meets anything.
    void cast(const btVector3& from, const btVector3& to, const btVector3& boxMin,
              const btVector3& boxMax, std::vector<int>& oursSeen, std::vector<int>& plainSeen) {
        Recorder a, b;
        aim(a, from, to);
        aim(b, from, to);
        ours_.rayTest(from, to, a, boxMin, boxMax);
        plain_.rayTest(from, to, b, boxMin, boxMax);
        oursSeen = a.seen;
        plainSeen = b.seen;
    }

    Broadphase& ours() { return ours_; }

  private:
    btDefaultCollisionConfiguration config_;
    Broadphase ours_;
    btDbvtBroadphase plain_;
    btCollisionDispatcher oursDispatch_;
    btCollisionDispatcher plainDispatch_;
    std::vector<btBroadphaseProxy*> oursProxies_, plainProxies_;
};

btVector3 randomPoint(std::mt19937& rng, float span, float low, float high) {
    std::uniform_real_distribution<float> xz(-span, span), y(low, high);
    return btVector3(xz(rng), y(rng), xz(rng));
}

// Rays of every kind a game casts and some it should not: along the ground, straight down,
// along an axis (zero components), very short, across everything, swept boxes.
struct Cast {
    btVector3 from, to, boxMin, boxMax;
};
Cast randomCast(std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 6);
    std::uniform_real_distribution<float> len(0.01f, 40.0f), ext(0.05f, 2.0f);
    const btVector3 from = randomPoint(rng, 120, -1, 12);
    btVector3 dir = randomPoint(rng, 1, -1, 1);
    const btVector3 none(0, 0, 0);
    switch (kind(rng)) {
        case 0:
            dir.setY(0);
            break;  // level
        case 1:
            dir = btVector3(0, -1, 0);
            break;  // down
        case 2:
            dir = btVector3(1, 0, 0);
            break;  // along an axis
        case 3:
            return {from, from + btVector3(0, 0, -1) * len(rng) * 6, none, none};  // long
        case 4: {
            const float e = ext(rng);
            return {from, from + dir.normalized() * len(rng), btVector3(-e, -e, -e),
                    btVector3(e, e, e)};  // a sphere's sweep
        }
        default:
            break;
    }
    if (dir.length2() < 1e-6f) dir = btVector3(0, 0, 1);
    return {from, from + dir.normalized() * len(rng), none, none};
}

void expectSameCasts(Twins& w, std::mt19937& rng, int count, int* met = nullptr) {
    std::vector<int> ours, plain;
    for (int i = 0; i < count; ++i) {
        const Cast c = randomCast(rng);
        w.cast(c.from, c.to, c.boxMin, c.boxMax, ours, plain);
        ASSERT_EQ(ours, plain) << "cast " << i << " from (" << c.from.x() << ", " << c.from.y()
                               << ", " << c.from.z() << ") to (" << c.to.x() << ", " << c.to.y()
                               << ", " << c.to.z() << ")";
        if (met && !plain.empty()) ++*met;
    }
}

// A city's worth of resting boxes (some huge, a few far out), cars moving every step, things
// coming to rest, leaving rest, made and destroyed while the rays go.
TEST(BroadphaseTest, RaysAndSweepsMeetTheSameLeavesInTheSameOrderAsBullet) {
    std::mt19937 rng(7);
    Twins w;
    std::uniform_real_distribution<float> size(0.3f, 25.0f), height(0.1f, 30.0f);
    for (int i = 0; i < 400; ++i) {
        const btVector3 p = randomPoint(rng, 120, -0.5f, 2);
        const btVector3 half(size(rng) * 0.5f, height(rng) * 0.5f, size(rng) * 0.5f);
        w.add(p - half, p + half);
    }
    w.add(btVector3(-1000, -1, -1000), btVector3(1000, 0, 1000));  // the ground
    w.add(btVector3(5000, 0, 5000), btVector3(5001, 1, 5001));     // far away
    std::vector<int> cars;
    for (int i = 0; i < 40; ++i) {
        const btVector3 p = randomPoint(rng, 100, 0, 1);
        cars.push_back(w.add(p, p + btVector3(2, 1.5f, 4.5f)));
    }
    int met = 0;
    for (int step = 0; step < 60; ++step) {
        for (size_t c = 0; c < cars.size(); ++c) {
            // Most cars drive; every fifth waits at a light for a while, and so comes to rest.
            if (c % 5 == 0 && (step / 10) % 2 == 1) continue;
            btVector3 lo, hi;
            const btVector3 p = btVector3(static_cast<float>(c) * 5 - 100, 0.2f,
                                          static_cast<float>(step) * 0.2f - 6);
            lo = p;
            hi = p + btVector3(2, 1.5f, 4.5f);
            w.move(cars[c], lo, hi);
        }
        if (step % 7 == 3) {
            // A resting box knocked over (it moves), one destroyed, one new.
            w.move(step, btVector3(0, 0, 0), btVector3(1, 1, 1));
            if (w.alive(step + 100)) w.remove(step + 100);
            const btVector3 p = randomPoint(rng, 120, 0, 3);
            w.add(p, p + btVector3(1, 1, 1));
        }
        w.step();
        expectSameCasts(w, rng, 60, &met);
    }
    EXPECT_GT(w.resting(), 350);
    EXPECT_GT(met, 1000) << "most rays should meet something, or the comparison says little";
    EXPECT_GT(w.ours().indexedQueries(), 0);
    EXPECT_EQ(w.ours().walkedQueries(), 0);
}

// Many boxes in a row along one ray: the order they come in is Bullet's walk order.
TEST(BroadphaseTest, ManyLeavesOnOneRayComeInBulletsOrder) {
    Twins w;
    for (int i = 0; i < 200; ++i) {
        const float x = static_cast<float>((i * 37) % 200) - 100;
        w.add(btVector3(x, 0, -1), btVector3(x + 0.5f, 2, 1));
    }
    w.step();
    w.step();
    std::vector<int> ours, plain;
    const btVector3 none(0, 0, 0);
    w.cast(btVector3(-150, 1, 0), btVector3(150, 1, 0), none, none, ours, plain);
    EXPECT_EQ(ours.size(), 200u);
    EXPECT_EQ(ours, plain);
    w.cast(btVector3(150, 1, 0.5f), btVector3(-150, 1, 0.5f), none, none, ours, plain);
    EXPECT_EQ(ours, plain);
}

// A collapse settling: a hundred boxes come to rest together, more than the grid takes one by
// one, so it is laid out again; then they go.
TEST(BroadphaseTest, ManyComingToRestAtOnceAndLeaving) {
    std::mt19937 rng(11);
    Twins w;
    for (int i = 0; i < 50; ++i) {
        const btVector3 p = randomPoint(rng, 20, 0, 1);
        w.add(p, p + btVector3(3, 3, 3));
    }
    std::vector<int> blocks;
    for (int i = 0; i < 150; ++i) {
        const btVector3 p = randomPoint(rng, 10, 0, 5);
        blocks.push_back(w.add(p, p + btVector3(0.5f, 0.5f, 0.5f)));
    }
    for (int step = 0; step < 4; ++step) {
        w.step();
        expectSameCasts(w, rng, 100);
    }
    EXPECT_EQ(w.resting(), 200);
    for (size_t i = 0; i < blocks.size(); i += 2)
        w.remove(blocks[i]);
    expectSameCasts(w, rng, 100);
    for (size_t i = 1; i < blocks.size(); i += 2) {
        const btVector3 p = randomPoint(rng, 10, 0, 5);
        w.move(blocks[i], p, p + btVector3(0.5f, 0.5f, 0.5f));
    }
    expectSameCasts(w, rng, 100);
    w.step();
    w.step();
    expectSameCasts(w, rng, 100);
}

// A ray or a box that is not finite walks Bullet's trees as Bullet does.
TEST(BroadphaseTest, WhatIsNotFiniteIsLeftToBulletsWalk) {
    Twins w;
    w.add(btVector3(-1, -1, -1), btVector3(1, 1, 1));
    w.add(btVector3(3, -1, -1), btVector3(4, 1, 1));
    w.step();
    w.step();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const btVector3 none(0, 0, 0);
    std::vector<int> ours, plain;
    const int64_t walked = w.ours().walkedQueries();
    w.cast(btVector3(-5, 0, 0), btVector3(inf, 0, 0), none, none, ours, plain);
    EXPECT_EQ(ours, plain);
    w.cast(btVector3(nan, 0, 0), btVector3(5, 0, 0), none, none, ours, plain);
    EXPECT_EQ(ours, plain);
    EXPECT_EQ(w.ours().walkedQueries(), walked + 2);
    // A box that is not finite comes to rest: every query walks until it is gone.
    const int bad = w.add(btVector3(nan, 0, 0), btVector3(1, 1, 1));
    w.step();
    w.step();
    w.cast(btVector3(-5, 0, 0), btVector3(5, 0, 0), none, none, ours, plain);
    EXPECT_EQ(ours, plain);
    EXPECT_EQ(w.ours().walkedQueries(), walked + 3);
    w.remove(bad);
    w.cast(btVector3(-5, 0, 0), btVector3(5, 0, 0), none, none, ours, plain);
    EXPECT_EQ(ours, plain);
    EXPECT_EQ(ours.size(), 2u);
    EXPECT_EQ(w.ours().walkedQueries(), walked + 3);
}

TEST(BroadphaseTest, AnEmptyWorldMeetsNothing) {
    Twins w;
    std::vector<int> ours, plain;
    const btVector3 none(0, 0, 0);
    w.cast(btVector3(0, 0, 0), btVector3(0, 0, 10), none, none, ours, plain);
    EXPECT_TRUE(ours.empty());
    w.step();
    w.cast(btVector3(0, 0, 0), btVector3(0, 0, 10), none, none, ours, plain);
    EXPECT_TRUE(ours.empty());
    EXPECT_TRUE(plain.empty());
}

}  // namespace
}  // namespace sb::test
