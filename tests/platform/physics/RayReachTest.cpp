// The cheap look before a ray's exact test: it turns a shape away only when the ray passes
// clear of it, so every real hit is kept, and Bullet's exact test, which on a box now and then
// reports a hit on a face's plane well outside the face, is not asked about rays that miss.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <fmt/format.h>

#include "platform/physics/RayReach.h"
#include "platform/physics/ShapeCache.h"

namespace sb::test {
namespace {

// Bullet's answer for one shape, as a collision world's ray test gets it: the hit fraction, or
// a negative number for none.
float bulletHit(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                const btVector3& to) {
    btCollisionObject object;
    object.setCollisionShape(const_cast<btCollisionShape*>(&shape));
    object.setWorldTransform(pose);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    btTransform a, b;
    a.setIdentity();
    b.setIdentity();
    a.setOrigin(from);
    b.setOrigin(to);
    btCollisionWorld::rayTestSingle(a, b, &object, object.getCollisionShape(), pose, cb);
    return cb.hasHit() ? cb.m_closestHitFraction : -1;
}

// How far a point lies outside the shape (zero inside).
float gap(const btCollisionShape& shape, const btTransform& pose, const btVector3& point) {
    const btVector3 p = pose.invXform(point);
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            const btVector3 out(std::max(std::abs(p.x()) - h.x(), 0.0f),
                                std::max(std::abs(p.y()) - h.y(), 0.0f),
                                std::max(std::abs(p.z()) - h.z(), 0.0f));
            return out.length();
        }
        case SPHERE_SHAPE_PROXYTYPE:
            return std::max(p.length() - static_cast<const btSphereShape&>(shape).getRadius(),
                            0.0f);
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(shape);
            btVector3 q = p;
            const int axis = c.getUpAxis();
            q[axis] = std::max(std::abs(q[axis]) - c.getHalfHeight(), 0.0f);
            return std::max(q.length() - c.getRadius(), 0.0f);
        }
        case COMPOUND_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCompoundShape&>(shape);
            float best = std::numeric_limits<float>::infinity();
            for (int i = 0; i < c.getNumChildShapes(); ++i)
                best =
                    std::min(best, gap(*c.getChildShape(i), pose * c.getChildTransform(i), point));
            return best;
        }
        default:
            return 0;
    }
}

// How close the segment comes to the shape. The distance to a convex shape along a line is
// convex, so a ternary search finds its least; a compound is the nearest of its parts.
float clearance(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                const btVector3& to) {
    if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto& c = static_cast<const btCompoundShape&>(shape);
        float best = std::numeric_limits<float>::infinity();
        for (int i = 0; i < c.getNumChildShapes(); ++i)
            best = std::min(
                best, clearance(*c.getChildShape(i), pose * c.getChildTransform(i), from, to));
        return best;
    }
    float lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        const float a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
        if (gap(shape, pose, from.lerp(to, a)) < gap(shape, pose, from.lerp(to, b)))
            hi = b;
        else
            lo = a;
    }
    return std::min({gap(shape, pose, from), gap(shape, pose, to),
                     gap(shape, pose, from.lerp(to, (lo + hi) / 2))});
}

// Shapes as the physics builds them (margins included), and a compound of two boxes the way a
// body of several parts is made.
struct Shapes {
    ShapeCache cache;
    btCompoundShape compound;
    std::vector<btCollisionShape*> all;

    Shapes() {
        const ShapeKey keys[] = {
            {ShapeKind::Box, 1, {0.9f, 0.675f, 2.15f}},  // a car's hull
            {ShapeKind::Box, 1, {12, 9, 15}},            // a building
            {ShapeKind::Box, 1, {0.05f, 1, 0.05f}},      // a thin post: a small margin
            {ShapeKind::Box, 1, {500, 0.5f, 500}},       // the ground
            {ShapeKind::Sphere, 1, {0.4f, 0, 0}},       {ShapeKind::Capsule, 0, {0.3f, 1.2f, 0}},
            {ShapeKind::Capsule, 1, {0.35f, 1.1f, 0}},  {ShapeKind::Capsule, 2, {0.5f, 0.2f, 0}},
        };
        for (const ShapeKey& k : keys)
            all.push_back(cache.acquire(k));
        btTransform t(btQuaternion(btVector3(0, 1, 0), 0.4f), btVector3(0, 0.775f, 0));
        compound.addChildShape(t, all[0]);
        t = btTransform(btQuaternion(btVector3(1, 0, 0), 0.2f), btVector3(0, 1.5f, -1));
        compound.addChildShape(t, all[2]);
        all.push_back(&compound);
    }
};

float largest(const btVector3& a, const btVector3& b, const btVector3& c) {
    float m = 0;
    for (const btVector3* v : {&a, &b, &c})
        for (int i = 0; i < 3; ++i)
            m = std::max(m, std::abs((*v)[i]));
    return m;
}

btVector3 randomUnit(std::mt19937& rng) {
    std::normal_distribution<float> n(0, 1);
    btVector3 v(n(rng), n(rng), n(rng));
    return v.length2() > 1e-8f ? v.normalized() : btVector3(0, 0, 1);
}

// Rays of the kinds that decide the look's safety: straight at the shape, past it at a few
// millimetres to a few centimetres (the grazing ones), along a face, from inside, very short,
// and far from the origin, where rounding is coarser. What meets the shape is kept for the
// exact test; what passes clear of it is not.
TEST(RayReachTest, KeepsWhatMeetsTheShapeAndTurnsAwayWhatPassesClear) {
    Shapes shapes;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> place(-300, 300), unit(0, 1), len(0.05f, 40);
    int hits = 0, grazing = 0, phantoms = 0;
    for (int i = 0; i < 60000; ++i) {
        btCollisionShape& shape = *shapes.all[static_cast<size_t>(i) % shapes.all.size()];
        const btTransform pose(
            btQuaternion(randomUnit(rng), unit(rng) * 6.3f),
            i % 3 == 0 ? btVector3(0, 0, 0) : btVector3(place(rng), place(rng) * 0.1f, place(rng)));
        btVector3 lo, hi;
        shape.getAabb(pose, lo, hi);
        // A point near the shape: on its box, pulled towards its centre or pushed out a little.
        btVector3 target = lo.lerp(hi, unit(rng));
        const btVector3 centre = pose.getOrigin();
        const float towards = unit(rng);
        target = target.lerp(centre, towards < 0.5f ? towards : 0);
        btVector3 dir = randomUnit(rng);
        btVector3 from, to;
        switch (i % 5) {
            case 0:  // through the point
                from = target - dir * len(rng);
                to = target + dir * len(rng);
                break;
            case 1: {  // past the point, a little to one side
                const btVector3 side = dir.cross(randomUnit(rng)).normalized();
                const float miss = std::pow(10.0f, -3 + 2 * unit(rng));  // 1 mm to 10 cm
                from = target - dir * len(rng) + side * miss;
                to = target + dir * len(rng) + side * miss;
                break;
            }
            case 2:  // ending short of the point or just at it
                from = target - dir * len(rng);
                to = target - dir * (unit(rng) * 0.05f);
                break;
            case 3:  // from inside outwards
                from = centre + (target - centre) * unit(rng);
                to = from + dir * len(rng);
                break;
            default:  // tiny
                from = target + dir * unit(rng) * 0.02f;
                to = from + dir * 1e-3f;
                break;
        }
        const bool may = segmentMayHit(shape, pose, from, to);
        const float f = bulletHit(shape, pose, from, to);
        const float clear = clearance(shape, pose, from, to);
        const auto where = [&] {
            return fmt::format("ray {} from ({}, {}, {}) to ({}, {}, {}), {} m clear of shape {}",
                               i, from.x(), from.y(), from.z(), to.x(), to.y(), to.z(), clear,
                               shape.getShapeType());
        };
        if (clear <= 1e-3f) {
            // It meets or touches the shape: the exact test decides.
            ASSERT_TRUE(may) << where();
            if (f >= 0) ++hits;
        } else if (clear > 2 * (0.01f + 1e-4f * largest(from, to, pose.getOrigin())) &&
                   shape.getShapeType() != CAPSULE_SHAPE_PROXYTYPE) {
            // Clear of it by more than the ray test's tolerance and any rounding, at a box's
            // corner too: a centimetre and a part in ten thousand of the coordinates, grown on
            // each axis. (A capsule is looked at as its box, whose corners stand out from it.)
            ASSERT_FALSE(may) << where();
            if (f >= 0) ++phantoms;
            if (i % 5 == 1) ++grazing;
        }
    }
    // Neither side of the comparison is empty: many hits kept, near misses turned away, and
    // among the misses some that Bullet's exact test takes for hits.
    EXPECT_GT(hits, 15000);
    EXPECT_GT(grazing, 2000);
    EXPECT_GT(phantoms, 0) << "the exact test's wrong hits this also guards against";
}

// Where a ray enters a box, worked out exactly, against Bullet's iteration on the same rays:
// every ray Bullet finds a real hit for that does pass through the box is found to hit it, on
// its surface, no nearer than Bullet's (which stops short of the surface), by the face the ray
// crosses; and where Bullet finds none, a hit only on a ray that truly meets the box.
TEST(RayReachTest, WhereARayEntersABoxAgreesWithBulletsRealHits) {
    ShapeCache cache;
    const btVector3 sizes[] = {{0.9f, 0.675f, 2.15f}, {12, 9, 15}, {0.05f, 1, 0.05f}};
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> side(-1, 1), unit(0, 1), place(-300, 300);
    int agreed = 0;
    for (int i = 0; i < 30000; ++i) {
        const btVector3 half = sizes[i % 3];
        const btBoxShape& box = *static_cast<btBoxShape*>(
            cache.acquire({ShapeKind::Box, 1, {half.x(), half.y(), half.z()}}));
        const btTransform pose(btQuaternion(randomUnit(rng), unit(rng) * 6.3f),
                               btVector3(place(rng), unit(rng) * 5, place(rng)));
        // Aimed at a point in or near the box, from a few metres off.
        const btVector3 target = pose(
            btVector3(side(rng) * half.x(), side(rng) * half.y(), side(rng) * half.z()) * 1.3f);
        const btVector3 dir = randomUnit(rng);
        const float back = 0.5f + unit(rng) * 20;
        const btVector3 from = target - dir * (back + half.length()), to = target + dir * back;
        float fraction = -1;
        btVector3 normal;
        const bool ours =
            segmentEntersBox(box.getHalfExtentsWithMargin(), pose, from, to, fraction, normal);
        const float bullet = bulletHit(box, pose, from, to);
        const float length = (to - from).length();
        if (bullet >= 0 && gap(box, pose, from.lerp(to, bullet)) <= 1e-3f) {
            // Bullet also takes a ray passing within its tolerance of the box for a hit.
            if (clearance(box, pose, from, to) > 0) continue;
            ASSERT_TRUE(ours) << "ray " << i;
            EXPECT_GE((fraction - bullet) * length, -1e-4f) << "ray " << i;
            EXPECT_LE(gap(box, pose, from.lerp(to, fraction)), 1e-3f) << "ray " << i;
            // Entering by that face: the normal faces the ray and is one of the box's axes.
            EXPECT_LT(normal.dot(to - from), 0) << "ray " << i;
            const btVector3 local = pose.getBasis().transpose() * normal;
            EXPECT_NEAR(std::max({std::abs(local.x()), std::abs(local.y()), std::abs(local.z())}),
                        1.0f, 1e-5f)
                << "ray " << i;
            ++agreed;
        } else if (ours) {
            EXPECT_LT(clearance(box, pose, from, to), 1e-3f) << "ray " << i;
        }
    }
    EXPECT_GT(agreed, 8000);
}

// Rays parallel to a face, just outside it, where a slab test is at its most delicate: a few
// centimetres out they are turned away, a few millimetres out over the face they are kept.
TEST(RayReachTest, RaysClearOfABoxAreTurnedAway) {
    ShapeCache cache;
    const btVector3 half(0.9f, 0.675f, 2.15f);
    btCollisionShape& box = *cache.acquire({ShapeKind::Box, 1, {half.x(), half.y(), half.z()}});
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0, 1), side(-1, 1), place(-300, 300);
    for (int i = 0; i < 40000; ++i) {
        const int axis = i % 3;
        const float sign = i % 2 ? 1.0f : -1.0f;
        const bool near = i % 4 == 0;
        const float clearance = near ? 0.004f * unit(rng) : 0.05f + unit(rng) * 3;
        // In the box's space: the plane a little outside one face, a line across it (over the
        // face itself for those that pass close).
        const float spread = near ? 1.0f : 6.0f;
        btVector3 a(side(rng) * half.x() * spread, side(rng) * half.y() * spread,
                    side(rng) * half.z() * spread);
        btVector3 d(side(rng), side(rng), side(rng));
        a[axis] = sign * (half[axis] + clearance);
        d[axis] = 0;
        if (d.length2() < 1e-4f) continue;
        d.normalize();
        const float len = 0.5f + unit(rng) * 30;
        const btTransform pose(
            btQuaternion(btVector3(side(rng), side(rng), side(rng)).normalized(), unit(rng) * 6.3f),
            btVector3(place(rng), unit(rng), place(rng)));
        const btVector3 from = pose(a - d * len * 0.5f), to = pose(a + d * len * 0.5f);
        const bool may = segmentMayHit(box, pose, from, to);
        if (near) {
            // Within a few millimetres: close enough that the exact test must decide.
            ASSERT_TRUE(may) << "ray " << i << " " << clearance << " m from the box";
        } else {
            ASSERT_FALSE(may) << "ray " << i << " passes " << clearance << " m from the box";
        }
    }
}

TEST(RayReachTest, CasesAtTheEdges) {
    ShapeCache cache;
    btCollisionShape& box = *cache.acquire({ShapeKind::Box, 1, {1, 1, 1}});
    btCollisionShape& ball = *cache.acquire({ShapeKind::Sphere, 1, {1, 0, 0}});
    btConeShape cone(1, 2);  // a shape the physics never builds
    btCompoundShape empty;
    const btTransform at(btQuaternion::getIdentity(), btVector3(0, 0, 10));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        btCollisionShape* shape;
        btVector3 from, to;
        bool may;
    };
    const Case cases[] = {
        {"straight at the box", &box, {0, 0, 0}, {0, 0, 20}, true},
        {"stops short of it", &box, {0, 0, 0}, {0, 0, 8.5f}, false},
        {"stops just short: within reach", &box, {0, 0, 0}, {0, 0, 8.995f}, true},
        {"along a face, just outside", &box, {1.005f, 0, 0}, {1.005f, 0, 20}, true},
        {"beside it", &box, {1.5f, 0, 0}, {1.5f, 0, 20}, false},
        {"parallel to an axis, above it", &box, {0, 3, 5}, {0, 3, 15}, false},
        {"starts inside", &box, {0, 0, 10}, {0, 0, 30}, true},
        {"a point inside", &box, {0, 0, 10}, {0, 0, 10}, true},
        {"a point outside", &box, {0, 0, 0}, {0, 0, 0}, false},
        {"past the sphere's side", &ball, {1.2f, 0, 0}, {1.2f, 0, 20}, false},
        {"at the sphere", &ball, {0.9f, 0, 0}, {0.9f, 0, 20}, true},
        {"NaN: left to the exact test", &box, {nan, 0, 0}, {0, 0, 20}, true},
        {"infinite: left to the exact test", &box, {0, 0, 0}, {0, 0, inf}, true},
        {"an unknown shape", &cone, {50, 0, 0}, {60, 0, 0}, true},
        {"an empty compound", &empty, {0, 0, 0}, {0, 0, 20}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(segmentMayHit(*c.shape, at, c.from, c.to), c.may) << c.what;
        if (!c.may) {
            EXPECT_LT(bulletHit(*c.shape, at, c.from, c.to), 0) << c.what;
        }
    }
}

}  // namespace
}  // namespace sb::test
