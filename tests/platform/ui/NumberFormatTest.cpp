/*
 * Pins down how a fraction is written as a whole percentage: rounding, grouping, signs and special
 * values. Rounding works on the shortest decimal that reads back as the number, not on its exact
 * binary value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/NumberFormat.h"

namespace sb {
namespace {

// The value stays a float on purpose: 0.015f is stored as about 0.0149999997 and has to be read as
// 0.015 to round up to 2%.
struct P0Case {
    float value;
    const char* text;
};

TEST(FormatP0, WholePercentRoundedHalfAwayFromZero) {
    const P0Case cases[] = {
        {0.0f, "0%"},    {0.004f, "0%"},   {0.005f, "1%"},  {0.5f, "50%"},
        {0.994f, "99%"}, {0.995f, "100%"}, {1.0f, "100%"},  {1.2f, "120%"},
        {0.015f, "2%"},  {0.125f, "13%"},  {0.0049f, "0%"}, {0.999f, "100%"},
        {0.01f, "1%"},   {0.07f, "7%"},    {0.29f, "29%"},  {0.57f, "57%"},
    };
    for (const P0Case& c : cases) {
        EXPECT_EQ(formatP0(c.value), c.text) << "float " << c.value;
    }
}

TEST(FormatP0, DoublesReadAsTheirShortestDecimal) {
    EXPECT_EQ(formatP0(0.005), "1%");
    EXPECT_EQ(formatP0(0.995), "100%");
    EXPECT_EQ(formatP0(0.0049999999), "0%") << "a value truly below the half rounds down";
    EXPECT_EQ(formatP0(0.1 + 0.2), "30%");
}

TEST(FormatP0, NegativesLargeValuesAndSpecialValues) {
    const P0Case cases[] = {
        {-0.5f, "-50%"},     {-0.005f, "-1%"},  {-0.004f, "0%"},    {-0.0f, "0%"},
        {12.345f, "1,235%"}, {10.0f, "1,000%"}, {9.999f, "1,000%"}, {1e-30f, "0%"},
    };
    // A value that rounds to zero loses its minus sign, so -0.004 gives "0%", while -0.005 rounds
    // away from zero to "-1%".
    for (const P0Case& c : cases)
        EXPECT_EQ(formatP0(c.value), c.text) << c.value;
    EXPECT_EQ(formatP0(1e6), "100,000,000%");
    EXPECT_EQ(formatP0(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(formatP0(std::numeric_limits<float>::infinity()), "Infinity");
    EXPECT_EQ(formatP0(-std::numeric_limits<double>::infinity()), "-Infinity");
    const std::string huge = formatP0(std::numeric_limits<double>::max());
    EXPECT_EQ(huge.rfind("17,976,931,348,623,157,000", 0), 0u) << huge;
    // 311 digits take 103 commas, as 310 / 3 is 103, and the last character is the percent sign.
    EXPECT_EQ(huge.size(), 311u + 103u + 1u) << "311 digits, grouped in threes";
}

}  // namespace
}  // namespace sb
