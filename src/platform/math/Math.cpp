/*
 * Implements the left-handed rotation, interpolation and smoothing helpers declared in the header.
 * Most are pure functions; damp keeps its state in the caller's velocity, and StraightFacing
 * remembers one facing between calls. Angle helpers build on repeatAngle through deltaAngle, so
 * they take the shorter way across 0/360. Functions that need a direction pass it through
 * normalizeOrZero first and return the identity for a zero vector instead of spreading NaN.
 */
#include "platform/math/Math.h"

#include <algorithm>
#include <cmath>

namespace sb::math {

// The rightmost factor turns a vector first, so the product must stay in the order Y, X, Z;
// eulerAngles takes apart exactly this order.
Quat euler(const Vec3& d) {
    Quat qx = glm::angleAxis(d.x * kDeg2Rad, kRight);
    Quat qy = glm::angleAxis(d.y * kDeg2Rad, kUp);
    Quat qz = glm::angleAxis(d.z * kDeg2Rad, kForward);
    return glm::normalize(qy * qx * qz);
}

Vec3 eulerAngles(const Quat& qIn) {
    // R = Ry * Rx * Rz. With m = rotation matrix (column vectors), m[2][1] = -sin(x),
    // m[2][0] = cos(x) sin(y), m[2][2] = cos(x) cos(y), m[0][1] = cos(x) sin(z),
    // m[1][1] = cos(x) cos(z).
    glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // Rounding can push the matrix entry just past 1, where asin would give NaN.
    float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put all of the remaining turn into y.
        z = 0.0f;
        // With x near 90 or -90 degrees cos(x) is almost 0, so the atan2 pairs above carry no
        // usable angle. With z taken as 0 the first column is (cos(y), 0, -sin(y)), which still
        // gives y.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    // asin yields -90 to 90, so a pitch of -30 comes back as 330.
    return {repeatAngle(x * kRad2Deg), repeatAngle(y * kRad2Deg), repeatAngle(z * kRad2Deg)};
}

Quat angleAxis(float degrees, const Vec3& axis) {
    Vec3 n = normalizeOrZero(axis);
    if (n == Vec3(0)) return identity();
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat lookRotation(const Vec3& forwardIn, const Vec3& upIn) {
    Vec3 f = normalizeOrZero(forwardIn);
    if (f == Vec3(0)) return identity();
    Vec3 up = normalizeOrZero(upIn);
    Vec3 r = glm::cross(up, f);  // left-handed: right = up x forward
    if (glm::length(r) < 1e-6f) {
        // forward parallel to up: choose any perpendicular right.
        r = glm::cross(std::abs(f.y) < 0.9f ? kUp : kForward, f);
    }
    // The fallback above is never parallel to f: kUp serves while f is not steep, kForward
    // otherwise. The columns r, u and f are where +X, +Y and +Z end up.
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quat StraightFacing::towards(const Vec3& from, const Vec3& goal, const Vec3& way,
                             const Vec3& placedAt) {
    // Exact comparisons: the stretch is the same only when nothing at all has moved the walker
    // or the goal since the last call (NaN never matches, and is worked out anew).
    if (!known_ || from != placed_ || goal != goal_) {
        facing_ = lookRotation(way);
        goal_ = goal;
        known_ = true;
    }
    // Updated even when the facing is reused, so that the next call's `from` matches if nobody
    // else moved the walker.
    placed_ = placedAt;
    return facing_;
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = normalizeOrZero(from), b = normalizeOrZero(to);
    if (a == Vec3(0) || b == Vec3(0)) return identity();
    float c = glm::dot(a, b);
    if (c > 0.999999f) return identity();
    // Opposite directions have a zero cross product and no single shortest axis, so any
    // perpendicular one serves for the half turn; kUp steps in when a lies along X.
    if (c < -0.999999f) {
        Vec3 axis = glm::cross(kRight, a);
        if (glm::length(axis) < 1e-6f) axis = glm::cross(kUp, a);
        return glm::angleAxis(kPi, glm::normalize(axis));
    }
    // Normalizing (1 + cos, a x b) halves the angle without trigonometry: for a right angle it is
    // (1, axis), which becomes (0.707, 0.707 axis), the cosine and sine of 45 degrees.
    Vec3 axis = glm::cross(a, b);
    Quat q(1 + c, axis.x, axis.y, axis.z);
    return glm::normalize(q);
}

float angleBetween(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the abs; the result lies in 0 to 180.
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

float clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
float clamp01(float v) {
    return clamp(v, 0.0f, 1.0f);
}
float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}
float lerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * clamp01(t);
}
Quat slerp(const Quat& a, const Quat& b, float t) {
    return glm::slerp(a, b, clamp01(t));
}

// Also works for a falling range: inverseLerp(10, 0, 2.5) is 0.75. Equal ends give 0 rather than a
// division by zero.
float inverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return clamp01((v - a) / (b - a));
}

float repeatAngle(float d) {
    if (!std::isfinite(d)) return 0.0f;
    float r = std::fmod(d, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;  // fmod of a value just below 0 may round up to 360
    return r;
}

float deltaAngle(float a, float b) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it wraps to 340 and becomes
    // -20. An exact half turn stays +180.
    float d = repeatAngle(b - a);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// The result is not wrapped: from 350 to 10 at t = 0.75 it is 365.
float lerpAngle(float a, float b, float t) {
    return a + deltaAngle(a, b) * clamp01(t);
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float dist = glm::length(d);
    // The zero test matters when maxDelta is negative, where the first test fails and the division
    // would be by 0.
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + d / dist * maxDelta;
}

float moveTowardsAngle(float current, float target, float maxDelta) {
    float d = deltaAngle(current, target);
    // Within reach the target is returned as given; a partial step may leave [0, 360), as 350
    // towards 10 by 15 gives 365.
    if (-maxDelta < d && d < maxDelta) return target;
    return moveTowards(current, current + d, maxDelta);
}

float damp(float current, float target, float& velocity, float smoothTime, float dt,
           float maxSpeed) {
    // Critically damped spring, solved with a rational approximation of exp (stable for any dt).
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x). From 0 to 10 at rest with smoothTime 1 and dt 0.5, x is 1, e about
    // 0.368, the result about 2.63 and the new velocity about 7.37.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    change = clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Do not overshoot.
    if ((original - current > 0.0f) == (out > original)) {
        out = original;
        velocity = dt > 0 ? (out - original) / dt : 0.0f;
    }
    return out;
}

float dampAngle(float current, float target, float& velocity, float smoothTime, float dt,
                float maxSpeed) {
    // Moves the target to within half a turn of current, so 350 towards 10 aims at 370 and the
    // result may pass 360.
    target = current + deltaAngle(current, target);
    return damp(current, target, velocity, smoothTime, dt, maxSpeed);
}

Vec3 damp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt,
          float maxSpeed) {
    // Each axis is its own spring, so maxSpeed bounds each component, not the length of the
    // velocity.
    return {damp(current.x, target.x, velocity.x, smoothTime, dt, maxSpeed),
            damp(current.y, target.y, velocity.y, smoothTime, dt, maxSpeed),
            damp(current.z, target.z, velocity.z, smoothTime, dt, maxSpeed)};
}

bool isFinite(float v) {
    return std::isfinite(v);
}
bool isFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
float length(const Vec3& v) {
    return glm::length(v);
}
Vec3 normalizeOrZero(const Vec3& v) {
    float l = glm::length(v);
    // Written as a negated comparison so that a NaN length also gives zero.
    if (!(l > 1e-12f) || !std::isfinite(l)) return Vec3(0);
    return v / l;
}

}  // namespace sb::math
