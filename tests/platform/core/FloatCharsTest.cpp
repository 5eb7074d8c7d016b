// The shortest scientific form of a number, and the printf-based fallback the web build uses
// in its place, which must write exactly what the standard library's to_chars writes.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "platform/core/FloatChars.h"

namespace sb {
namespace {

template <class F>
std::string libraryForm(F value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    EXPECT_EQ(ec, std::errc());
    return std::string(buf, end);
}

TEST(FloatChars, WritesTheShortestFormThatReadsBack) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0e+00"},
        {-0.0, "-0e+00"},
        {1.0, "1e+00"},
        {100.0, "1e+02"},
        {0.1, "1e-01"},
        {-2.5, "-2.5e+00"},
        {1.0 / 3, "3.333333333333333e-01"},
        {0.125, "1.25e-01"},
        {1e-300, "1e-300"},
        {123456.789, "1.23456789e+05"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shortestScientific(c.value), c.text) << c.value;
        EXPECT_EQ(shortestScientificFallback(c.value), c.text) << c.value;
    }
    EXPECT_EQ(shortestScientificFallback(0.1f), "1e-01");
    EXPECT_EQ(shortestScientificFallback(1.0f / 3), "3.3333334e-01");
    EXPECT_EQ(shortestScientificFallback(-16777216.0f), "-1.6777216e+07");
    EXPECT_EQ(shortestScientificFallback(std::numeric_limits<float>::denorm_min()), "1e-45");
}

// Powers of two are where the values that read back lie unevenly around a number, the case
// the nearest decimal alone gets wrong; random bit patterns cover the rest.
TEST(FloatChars, FallbackMatchesTheLibraryForDoublesAndFloats) {
    for (int e = -1074; e <= 1023; ++e) {
        const double d = std::ldexp(1.0, e);
        ASSERT_EQ(shortestScientificFallback(d), libraryForm(d)) << "2^" << e;
        const double below = std::nextafter(d, 0.0);
        ASSERT_EQ(shortestScientificFallback(below), libraryForm(below)) << "below 2^" << e;
    }
    for (int e = -149; e <= 127; ++e) {
        const float f = std::ldexp(1.0f, e);
        ASSERT_EQ(shortestScientificFallback(f), libraryForm(f)) << "2^" << e;
    }
    std::mt19937_64 rng(24);
    for (int i = 0; i < 5000; ++i) {
        const uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d)) continue;
        ASSERT_EQ(shortestScientificFallback(d), libraryForm(d)) << bits;
        const uint32_t fbits = static_cast<uint32_t>(bits >> 32);
        float f;
        std::memcpy(&f, &fbits, sizeof f);
        if (!std::isfinite(f)) continue;
        ASSERT_EQ(shortestScientificFallback(f), libraryForm(f)) << fbits;
    }
}

}  // namespace
}  // namespace sb
