#pragma once

#include <cstdint>

#include "platform/math/Math.h"

namespace sb {

// A seeded random source (xoshiro128**). Every random draw of the game goes through one, so
// a run with the same seed repeats exactly.
class Random {
  public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);

    uint32_t next();
    // Inclusive of both ends, as level designers expect of a float range.
    float range(float minInclusive, float maxInclusive);
    // Integers: min inclusive, max exclusive (max <= min gives min).
    int range(int minInclusive, int maxExclusive);
    float value();    // [0, 1] inclusive
    Quat rotation();  // uniformly distributed
    Vec3 insideUnitSphere();

  private:
    uint32_t s_[4];
};

}  // namespace sb
