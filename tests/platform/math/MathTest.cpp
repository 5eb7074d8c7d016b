#include <gtest/gtest.h>

#include <set>

#include "platform/math/Math.h"
#include "platform/math/Random.h"

namespace sb {
namespace {

void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Two angle triples name the same rotation when they turn every axis the same way.
void expectSameRotation(const Quat& a, const Quat& b) {
    expectNear(a * math::kForward, b * math::kForward);
    expectNear(a * math::kUp, b * math::kUp);
}

struct EulerCase {
    Vec3 in;
    Vec3 readBack;  // in [0, 360)
};

TEST(Euler, RoundTripsIntoZeroTo360) {
    const EulerCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}},         {{0, 90, 0}, {0, 90, 0}},
        {{30, 45, 60}, {30, 45, 60}},   {{-10, -20, -30}, {350, 340, 330}},
        {{10, 370, 0}, {10, 10, 0}},    {{0, 180, 0}, {0, 180, 0}},
        {{80, 200, 15}, {80, 200, 15}}, {{0, -90, 720}, {0, 270, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        Vec3 back = math::eulerAngles(math::euler(c.in));
        expectNear(back, c.readBack, 2e-2f);
        expectSameRotation(math::euler(back), math::euler(c.in));
    }
}

TEST(Euler, AppliesZThenXThenY) {
    // Turning the right axis: Z=90 takes it to up; then X=90 (about world X) leaves it up...
    // so test with vectors whose result depends on the order.
    Quat q = math::euler(90, 90, 0);  // X first turns forward to down, then Y leaves it down
    expectNear(q * math::kForward, {0, -1, 0});
    // Z (first) turns right to up, X then turns up to forward, Y then turns forward to right.
    Quat r = math::euler(90, 90, 90);
    expectNear(r * math::kRight, {1, 0, 0});
    // Composition written out: Y * X * Z.
    Quat manual = math::angleAxis(90, math::kUp) * math::angleAxis(90, math::kRight) *
                  math::angleAxis(90, math::kForward);
    expectSameRotation(r, manual);
    // Yaw 90 faces +X: left-handed, Y up.
    expectNear(math::euler(0, 90, 0) * math::kForward, {1, 0, 0});
}

TEST(Angles, LerpAngleTakesTheShorterArc) {
    EXPECT_NEAR(math::repeatAngle(math::lerpAngle(350, 10, 0.5f)), 0.0f, 1e-4f);
    EXPECT_NEAR(math::lerpAngle(350, 10, 0.25f), 355.0f, 1e-4f);
    EXPECT_NEAR(math::lerpAngle(10, 350, 0.5f), 0.0f, 1e-4f);
    EXPECT_NEAR(math::lerpAngle(0, 90, 2.0f), 90.0f, 1e-4f);  // t clamped
    EXPECT_NEAR(math::deltaAngle(350, 10), 20.0f, 1e-4f);
    EXPECT_NEAR(math::deltaAngle(10, 350), -20.0f, 1e-4f);
    EXPECT_NEAR(math::repeatAngle(-0.5f), 359.5f, 1e-4f);
    EXPECT_LT(math::repeatAngle(-1e-9f), 360.0f);
}

TEST(Angles, DampAngleApproachesWithoutOvershootAcrossZero) {
    float v = 0, a = 350;
    for (int i = 0; i < 300; ++i)
        a = math::dampAngle(a, 10, v, 0.3f, 1.0f / 60);
    EXPECT_NEAR(math::repeatAngle(a), 10.0f, 1e-2f);
    float x = 0, vx = 0, prev = 0;
    for (int i = 0; i < 300; ++i) {
        x = math::damp(x, 5, vx, 0.2f, 1.0f / 60);
        EXPECT_LE(x, 5.0f + 1e-4f);
        EXPECT_GE(x, prev - 1e-6f);
        prev = x;
    }
}

TEST(MoveTowards, StopsAtTarget) {
    EXPECT_FLOAT_EQ(math::moveTowards(0, 1, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(math::moveTowards(0.9f, 1, 0.3f), 1.0f);
    EXPECT_FLOAT_EQ(math::moveTowards(1, -1, 0.5f), 0.5f);
    expectNear(math::moveTowards(Vec3(0), Vec3(10, 0, 0), 4), {4, 0, 0});
    expectNear(math::moveTowards(Vec3(0), Vec3(1, 0, 0), 4), {1, 0, 0});
}

TEST(LookRotation, ForwardAndUp) {
    Quat q = math::lookRotation({1, 0, 0});
    expectNear(q * math::kForward, {1, 0, 0});
    expectNear(q * math::kUp, {0, 1, 0});
    // Straight up still gives a valid rotation.
    Quat up = math::lookRotation({0, 1, 0});
    expectNear(up * math::kForward, {0, 1, 0});
    EXPECT_TRUE(math::isFinite(up * math::kUp));
    // A zero direction leaves the identity rather than NaN.
    expectSameRotation(math::lookRotation(Vec3(0)), math::identity());
}

TEST(Random, SameSeedSameSequenceAndInclusiveRanges) {
    Random a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        float x = a.range(-2.0f, 3.0f);
        EXPECT_EQ(x, b.range(-2.0f, 3.0f));
        differs |= x != c.range(-2.0f, 3.0f);
        EXPECT_GE(x, -2.0f);
        EXPECT_LE(x, 3.0f);
    }
    EXPECT_TRUE(differs);
    std::set<int> ints;
    for (int i = 0; i < 1000; ++i)
        ints.insert(a.range(0, 3));
    EXPECT_EQ(ints, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(a.range(5, 5), 5);
    // Rotations are unit quaternions spread over all directions.
    Vec3 sum(0);
    for (int i = 0; i < 2000; ++i) {
        Quat q = a.rotation();
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-4f);
        sum += q * math::kForward;
    }
    EXPECT_LT(glm::length(sum / 2000.0f), 0.1f);
}

}  // namespace
}  // namespace sb
