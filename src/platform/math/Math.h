#pragma once

// Math conventions of the game: left-handed, +X right, +Y up, +Z forward; metres, seconds.
// Euler angles are in degrees and applied Z, then X, then Y; reading them back gives [0, 360).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sb {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

enum class Space { Self, World };

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};

inline Quat identity() {
    return Quat(1, 0, 0, 0);
}

// Rotation from Euler degrees, applied Z first, then X, then Y (q = Y * X * Z).
Quat euler(const Vec3& degrees);
inline Quat euler(float x, float y, float z) {
    return euler(Vec3(x, y, z));
}
// Euler degrees of a rotation, each in [0, 360).
Vec3 eulerAngles(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
// Rotation that turns +Z to `forward` with +Y as close to `up` as possible.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
// Shortest rotation that turns `from` into `to`.
Quat fromToRotation(const Vec3& from, const Vec3& to);
float angleBetween(const Quat& a, const Quat& b);  // degrees

float clamp(float v, float lo, float hi);
float clamp01(float v);
float lerp(float a, float b, float t);  // t clamped to [0, 1]
float lerpUnclamped(float a, float b, float t);
Vec3 lerp(const Vec3& a, const Vec3& b, float t);
Quat slerp(const Quat& a, const Quat& b, float t);
float inverseLerp(float a, float b, float v);
// Signed shortest difference b - a in (-180, 180].
float deltaAngle(float a, float b);
// Interpolates angles in degrees along the shorter arc (350 -> 10 passes 0, not 180).
float lerpAngle(float a, float b, float t);
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float moveTowardsAngle(float current, float target, float maxDelta);
// Wraps any angle into [0, 360).
float repeatAngle(float degrees);

// A critically damped approach: `velocity` is the caller's state between calls.
float damp(float current, float target, float& velocity, float smoothTime, float dt,
           float maxSpeed = 1e30f);
float dampAngle(float current, float target, float& velocity, float smoothTime, float dt,
                float maxSpeed = 1e30f);
Vec3 damp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt,
          float maxSpeed = 1e30f);

bool isFinite(float v);
bool isFinite(const Vec3& v);
float length(const Vec3& v);
Vec3 normalizeOrZero(const Vec3& v);

// The facing of a walker that goes straight at a goal, worked out once per straight stretch
// instead of every frame. Walking along the line to the goal leaves the way to it where it was,
// so while the walker still stands where it was last put and still heads for the same goal,
// the facing found at the start of the stretch holds (one worked out anew would differ from
// it only in rounding). A new goal, or a walker that someone else has moved, works it out again.
class StraightFacing {
  public:
    // The facing (lookRotation of `way`) for a walker that stood at `from`, heads for `goal`
    // and is now put at `placedAt`; `way` points from `placedAt` (or `from`) to the goal.
    Quat towards(const Vec3& from, const Vec3& goal, const Vec3& way, const Vec3& placedAt);
    // Works the next facing out anew.
    void forget() { known_ = false; }

  private:
    bool known_ = false;
    Vec3 placed_{0};
    Vec3 goal_{0};
    Quat facing_{1, 0, 0, 0};
};

}  // namespace math
}  // namespace sb
