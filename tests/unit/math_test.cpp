/*
 * Checks the 4096-step sine and cosine tables, in 16.16 fixed point, against reference values,
 * checksums and their quarter-turn relation. It also checks the fixed-point multiply, divide and
 * rounding helpers at their edges.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

#include "math/fixed.h"
#include "math/trig.h"

namespace {

using math::CosTab;
using math::SinTab;

class TrigTables : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { math::BuildTrigTables(); }
};

TEST_F(TrigTables, ReferenceValues) {
    struct Case { int index; std::int32_t sine, cosine; };
    // 65536 stands for 1.0 and index 1024 is a quarter turn; 65536 * sin(2π/4096) is about 100.5,
    // stored as 101.
    const Case cases[] = {
        {0, 0, 65536},       {1, 101, 65536},   {2, 201, 65536},    {1023, 65536, 101},
        {1024, 65536, 0},    {1025, 65536, -101}, {2047, 101, -65536}, {2048, 0, -65536},
        {3072, -65536, 0},   {4095, -101, 65536},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SinTab[c.index], c.sine) << "sine at " << c.index;
        EXPECT_EQ(CosTab[c.index], c.cosine) << "cosine at " << c.index;
    }
}

// The sums catch a table built with the exact step instead of the float one.
TEST_F(TrigTables, SumsShowTheSinglePrecisionStep) {
    EXPECT_EQ(std::accumulate(SinTab.begin(), SinTab.end(), std::int64_t{0}), -5);
    EXPECT_EQ(std::accumulate(CosTab.begin(), CosTab.end(), std::int64_t{0}), 9);
}

TEST_F(TrigTables, ShiftedSineDiffersFromCosineInSixteenPlaces) {
    int differing = 0;
    for (int i = 0; i < math::AngleSteps; ++i) {
        // sin(x + quarter turn) equals cos(x), so only rounding can make these two differ.
        const std::int32_t diff = SinTab[(i + 1024) & math::AngleMask] - CosTab[i];
        EXPECT_LE(std::abs(diff), 1) << i;
        differing += diff != 0;
    }
    EXPECT_EQ(differing, 16);
}

TEST(FixedPoint, EdgeCases) {
    struct Case { const char* what; std::int32_t got, want; };
    // Traced: (2^31 - 1)^2 >> 16 has low 32 bits 0xFFFF0000, which is -65536; 65536 << 16 is 2^32,
    // which wraps to 0; -65536 / 131072 = -0.5 truncates to 0; RoundToInt sends halves upward, so
    // -0.5 gives 0 and -1.5 gives -1.
    const Case cases[] = {
        {"FixMul by one is identity", math::FixMul(65536, -123456), -123456},
        {"FixMul floors, -1 * 1 raw", math::FixMul(-1, 1), -1},
        {"FixMul wraps, no saturation", math::FixMul(0x7fffffff, 0x7fffffff), -65536},
        {"FixDiv 1.0 by raw 1 wraps to 0", math::FixDiv(65536, 1), 0},
        {"FixDiv truncates toward zero", math::FixDiv(-1, 131072), 0},
        {"FixDiv -1.0 / 2.0", math::FixDiv(-65536, 131072), -32768},
        {"RoundToInt 0.5", math::RoundToInt(0.5), 1},
        {"RoundToInt -0.5", math::RoundToInt(-0.5), 0},
        {"RoundToInt -1.5", math::RoundToInt(-1.5), -1},
        {"RoundToInt 2.5", math::RoundToInt(2.5), 3},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

}  // namespace
