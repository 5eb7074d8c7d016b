/*
 * Produces the repeatable random sequence behind the game's draws. reseed spreads one 64-bit seed
 * over four state words, next advances them, and the other draws are built on next, so adding or
 * removing a draw shifts all later results.
 */
#include "platform/math/Random.h"

#include <cmath>

namespace sb {
namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
uint32_t rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
}  // namespace

void Random::reseed(uint64_t seed) {
    uint64_t x = seed;
    uint64_t a = splitmix(x), b = splitmix(x);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
    // An all-zero state would stay zero forever under the shifts and xors of next.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::next() {
    uint32_t result = rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps reaches 1.0 exactly.
    return static_cast<float>(next() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::range(float lo, float hi) {
    return lo + (hi - lo) * value();
}

int Random::range(int lo, int hi) {
    // An empty range takes no draw, so the sequence does not advance.
    if (hi <= lo) return lo;
    uint32_t span = static_cast<uint32_t>(hi - lo);
    return lo + static_cast<int>(next() % span);
}

Quat Random::rotation() {
    // Shoemake's method: uniform over the rotation group.
    float u1 = static_cast<float>(next() >> 8) / static_cast<float>(1u << 24);
    // u1 above is divided by 2^24, not 2^24 - 1, and stays below 1; the two angles may reach a
    // full turn.
    float u2 = value() * 2.0f * math::kPi;
    float u3 = value() * 2.0f * math::kPi;
    float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return glm::normalize(
        Quat(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}

Vec3 Random::insideUnitSphere() {
    for (;;) {
        Vec3 v(range(-1.f, 1.f), range(-1.f, 1.f), range(-1.f, 1.f));
        // Points of the cube outside the ball are rejected, which keeps the rest uniform but makes
        // the number of draws vary.
        if (glm::dot(v, v) <= 1.0f) return v;
    }
}

}  // namespace sb
