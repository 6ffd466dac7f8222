/*
 * Checks the fixed-point rotation, point transform and projection against exact and computed
 * values, with angles in units of 4096 per turn and 65536 standing for 1.0. BuildRotation fills
 * the shared RotationMatrix, and TransformPoints reads that matrix, so every transform here comes
 * after a BuildRotation call. ProjectPoints turns each (x, y, z) into a screen x, a screen y and a
 * depth.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <cstdint>

#include "math/trig.h"
#include "render3d/transform.h"

namespace {

using render3d::RotationMatrix;

class Rotation : public ::testing::Test {
  protected:
    // Every test in the suite builds rotations, which need the trig tables, so they are built once
    // before the first test.
    static void SetUpTestSuite() { math::BuildTrigTables(); }
};

TEST_F(Rotation, ExactMatricesAtQuarterTurns) {
    struct Case { int a, b, c; std::array<std::int32_t, 9> want; const char* why; };
    // Angles are masked to 0..4095. In the last case 4096 and 8192 mask to 0, and 1024 − 12288 =
    // −11264 masks to 1024, so it must give the same matrix as the quarter turn.
    const Case cases[] = {
        {0, 0, 0, {65536, 0, 0, 0, 65536, 0, 0, 0, 65536}, "identity"},
        {0, 1024, 0, {0, 0, -65536, 0, 65536, 0, 65536, 0, 0}, "quarter turn about y"},
        {4096, 1024 - 4096 * 3, 8192, {0, 0, -65536, 0, 65536, 0, 65536, 0, 0}, "angles are masked"},
    };
    for (const Case& c : cases) {
        render3d::BuildRotation(c.a, c.b, c.c);
        EXPECT_EQ(RotationMatrix, c.want) << c.why;
    }
}

// Every coefficient within a few units of the transpose of Rz(c) Ry(b) Rx(a):
// catches a swapped sign, a wrong row or a misplaced angle.
TEST_F(Rotation, MatchesTheTransposedAxisRotations) {
    const std::array<std::array<int, 3>, 6> angles = {{{100, 0, 0}, {0, 300, 0}, {0, 0, 700},
                                                        {1000, 2000, 3000}, {3, 4, 2}, {4000, 1500, 2600}}};
    for (const auto& [a, b, c] : angles) {
        render3d::BuildRotation(a, b, c);
        // Radians per angle unit: 4096 units make one full turn.
        const double turn = 2 * std::numbers::pi / 4096;
        const double sa = std::sin(a * turn), ca = std::cos(a * turn);
        const double sb = std::sin(b * turn), cb = std::cos(b * turn);
        const double sc = std::sin(c * turn), cc = std::cos(c * turn);
        // The nine coefficients in the order RotationMatrix holds them. A tolerance of 8 out of
        // 65536 allows for table rounding but still catches any wrong term.
        const std::array<double, 9> want = {cc * cb,  cb * sc, -sb, sb * sa * cc - ca * sc, sb * sa * sc + cc * ca,
                                            cb * sa, ca * sb * cc + sc * sa, ca * sb * sc - cc * sa, cb * ca};
        for (int i = 0; i < 9; ++i) {
            EXPECT_NEAR(RotationMatrix[i], want[i] * 65536, 8) << "m" << i << " at " << a << "," << b << "," << c;
        }
        EXPECT_EQ(RotationMatrix[2] & 1, 0) << "m2 is -2 x a halved sine";
    }
}

TEST_F(Rotation, TransformSubtractsThePivotAndRotates) {
    const std::array<std::int32_t, 6> src = {65536, 0, 0, 70000, -5, 12};
    std::array<std::int32_t, 6> dst{};
    render3d::BuildRotation(0, 0, 0);
    // With the identity matrix only the pivot is subtracted: 65536 − 1000 = 64536, 0 + 2000 =
    // 2000, 0 − 3000 = −3000, and likewise 69000, 1995, −2988 for the second point.
    render3d::TransformPoints(src, dst, 1000, -2000, 3000, 2);
    EXPECT_EQ(dst, (std::array<std::int32_t, 6>{64536, 2000, -3000, 69000, 1995, -2988}));

    render3d::BuildRotation(0, 1024, 0);
    // The quarter-turn matrix's third row is (65536, 0, 0), so (65536, 0, 0) moves wholly onto z.
    render3d::TransformPoints(src, dst, 0, 0, 0, 1);
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(dst[1], 0);
    EXPECT_EQ(dst[2], 65536);
}

TEST_F(Rotation, CountsThatWriteNothing) {
    const std::array<std::int32_t, 6> src = {1, 2, 3, 4, 5, 6};
    std::array<std::int32_t, 6> dst;
    // A zero or negative count must leave dst untouched by both the transform and the projection.
    for (int count : {0, -1}) {
        dst.fill(77);
        render3d::BuildRotation(0, 0, 0);
        render3d::TransformPoints(src, dst, 0, 0, 0, count);
        render3d::ProjectPoints(src, dst, count, 1280, 800, -327680);
        EXPECT_EQ(dst, (std::array<std::int32_t, 6>{77, 77, 77, 77, 77, 77})) << count;
    }
    // A count beyond the arrays stops at the last whole point they hold.
    std::array<std::int32_t, 4> shortDst{};
    shortDst[3] = 77;
    // shortDst holds one whole point (three values), so only src's first point is copied and its
    // fourth value keeps 77.
    render3d::TransformPoints(src, shortDst, 0, 0, 0, 1000);
    EXPECT_EQ(shortDst, (std::array<std::int32_t, 4>{1, 2, 3, 77}));
}

TEST(Projection, Cases) {
    struct Case { std::int32_t x, y, z, centreX, centreY, cameraZ, sx, sy, depth; const char* why; };
    // In these cases depth is z − cameraZ, and the screen position sits 4096·x/depth right of
    // centre and 4096·y/depth above it, rounded down. For example 4096·65536/327680 = 819.2, which
    // gives 1280 + 819 = 2099, and 800 − 819.2 rounds down to −20.
    const Case cases[] = {
        {65536, 65536, 0, 1280, 800, -327680, 2099, -20, 327680, "sy floors: -20, not the mirror of 2099"},
        {-65536, -65536, 0, 1280, 800, -327680, 460, 1619, 327680, "the mirror point"},
        {0, 0, 0, 1280, 800, -327680, 1280, 800, 327680, "the view axis lands on the centre"},
        {65536, 65536, 5000, 1000, 700, 5000, 1000, 700, 0, "on the camera plane: FixDiv(1.0, 1) is 0"},
        {65536, 0, -65536, 1280, 800, 0, -2816, 800, -65536, "behind the camera: mirrored through the centre"},
        {65536, 0, 0, 0, 0, -1, 0, 0, 1, "depth 1: 2^32 truncates to 0"},
    };
    for (const Case& c : cases) {
        const std::array<std::int32_t, 3> src = {c.x, c.y, c.z};
        std::array<std::int32_t, 3> dst{};
        render3d::ProjectPoints(src, dst, 1, c.centreX, c.centreY, c.cameraZ);
        EXPECT_EQ(dst, (std::array<std::int32_t, 3>{c.sx, c.sy, c.depth})) << c.why;
    }
}

}  // namespace
