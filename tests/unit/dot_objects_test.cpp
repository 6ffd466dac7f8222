/*
 * Tests the dot-object effect: the point clouds built once per suite, how DrawDotObjects picks a
 * cloud and turns and bounces it by the clock, and how DrawBall stamps an 8x8 ball clipped to the
 * 160x100 canvas. SetUpTestSuite builds the trig tables, then the point clouds, and every test
 * reads these shared tables. Frames are drawn on a canvas prefilled with Background, so untouched
 * pixels can be told from drawn ones. DrawDotObjects also leaves its rotation in the shared
 * render3d::RotationMatrix, which one test reads back.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "effects/dot_objects.h"
#include "math/trig.h"
#include "render3d/transform.h"

namespace {

using display::Canvas;
using effects::PointClouds;

// Only a marker for pixels no ball touched; the ball's own pixels checked below are 0, 3 and 15.
constexpr std::uint8_t Background = 99;

class DotObjects : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        math::BuildTrigTables();
        effects::BuildPointClouds();
    }
    static Canvas Blank() {
        Canvas c;
        c.fill(Background);
        return c;
    }
    static Canvas Frame(std::int32_t t, int cloud) {
        Canvas c = Blank();
        effects::DrawDotObjects(c, t, cloud);
        return c;
    }
};

// Clouds are stored as flat x, y, z triples, so point i starts at element 3*i; coordinates are in
// units of 1/65536, and 61440 is 0.9375.
std::array<std::int32_t, 3> PointOf(int cloud, int i) {
    const auto& p = PointClouds[cloud].points;
    return {p[3 * i], p[3 * i + 1], p[3 * i + 2]};
}

TEST_F(DotObjects, CloudsHoldTheirShapes) {
    struct Case { int cloud, index; std::array<std::int32_t, 3> point; const char* why; };
    // The cube is 16 points per side from -61440 in steps of 8192, with x fastest, so point 240 (y
    // index 15) is (-61440, 61440, -61440); the cross has six blocks of 512 points.
    const Case cases[] = {
        {0, 0, {-61440, -61440, -61440}, "cube: first corner"},
        {0, 1, {-53248, -61440, -61440}, "cube: x runs fastest"},
        {0, 4095, {61440, 61440, 61440}, "cube: last corner"},
        {1, 0, {0, 32768, 65536}, "torus: top of the tube at angle 0"},
        {2, 0, {-90112, -28672, -28672}, "cross: the -x block first"},
        {2, 512, {32768, -28672, -28672}, "cross: then the +x block"},
        {2, 1024, {-28672, -90112, -28672}, "cross: then -y"},
        {2, 3071, {28672, 28672, 90112}, "cross: the +z block last"},
        {3, 0, {32768, 16384, 65536}, "ring A, moved to +x"},
        {3, 1024, {-16384, 65536, 16384}, "ring B, slanted tube offset"},
    };
    for (const Case& c : cases) EXPECT_EQ(PointOf(c.cloud, c.index), c.point) << c.why;
    // After building, each cloud's order table holds the identity 0..count-1.
    const int counts[] = {4096, 2048, 3072, 2048};
    for (int cloud = 0; cloud < 4; ++cloud) {
        EXPECT_EQ(PointClouds[cloud].count, counts[cloud]);
        for (int i = 0; i < counts[cloud]; ++i) ASSERT_EQ(PointClouds[cloud].order[i], i);
    }
}

TEST_F(DotObjects, AnyOtherCloudNumberDrawsTheRings) {
    // t = 2560 gives a frame that is not blank; cloud numbers outside 0..2 must then draw exactly
    // what cloud 3 draws.
    const Canvas rings = Frame(2560, 3);
    EXPECT_NE(rings, Blank());
    for (int cloud : {4, -1, 1000}) EXPECT_EQ(Frame(2560, cloud), rings) << cloud;
    EXPECT_NE(Frame(2560, 2), rings);
}

TEST_F(DotObjects, RotationAnglesFollowTheClock) {
    Canvas c = Blank();
    effects::DrawDotObjects(c, 3, 0);
    // The matrix is copied before BuildRotation overwrites the shared RotationMatrix, so the two
    // can be compared.
    const auto drawn = render3d::RotationMatrix;
    render3d::BuildRotation(3, 4, 2);
    EXPECT_EQ(drawn, render3d::RotationMatrix) << "t = 3 turns by 3, 3 * 3 / 2 = 4 and 2 * 3 / 3 = 2";
}

TEST_F(DotObjects, TheBounceStartsEverythingBelowTheCanvas) {
    // At t = 0 every ball sits 140 rows below its place: none reaches the canvas.
    for (int cloud = 0; cloud < 4; ++cloud) EXPECT_EQ(Frame(0, cloud), Blank()) << cloud;
}

// t = 24576 turns by multiples of a whole turn (the identity) and bounces by
// sin(1638 steps) x 140 = 82, so balls sit 58 rows below their place. The
// cube's front face comes last and, among equal depths, the lowest index
// last; corner point 240 (-0.9375, 0.9375, -0.9375) projects to (334, -146)
// sixteenths: its ball's top-left is pixel (20, -10 + 58).
TEST_F(DotObjects, BallsSitAtTheirProjectionMovedByTheBounce) {
    const Canvas c = Frame(24576, 0);
    // The ball's top-left is at row 48, so ball row 2 lands on canvas row 50, columns 20..27.
    const std::array<std::uint8_t, 8> row2 = {0, 0, 15, 15, 3, 3, 0, 0};
    for (int col = 0; col < 8; ++col) EXPECT_EQ(c[50 * 160 + 20 + col], row2[col]) << col;
    // Row 48 is ball row 0, whose first pixel is masked and whose third is rim.
    EXPECT_EQ(c[48 * 160 + 20], Background) << "the corner keeps the background";
    EXPECT_EQ(c[48 * 160 + 22], 0) << "the rim turns black";
}

TEST_F(DotObjects, BallsClipPixelByPixel) {
    struct Case { std::int32_t x0, y0; const char* why; };
    const Case cases[] = {
        {-3, 10, "columns 3..7 at canvas columns 0..4"},  {155, 10, "cut by the right edge"},
        {10, -5, "rows 5..7 at the top"},                  {10, 96, "rows 0..3 at the bottom"},
        {-7, -7, "one pixel in the top-left corner"},      {159, 99, "one pixel in the bottom-right corner"},
        {-8, 0, "wholly left"},                            {160, 0, "wholly right"},
        {0, 100, "wholly below"},                          {INT32_MIN, INT32_MAX, "far away"},
    };
    // The expected canvas applies the ball's mask-and-pattern rule one pixel at a time and skips
    // off-canvas pixels, so any clipping DrawBall does must give the same result.
    for (const Case& k : cases) {
        Canvas c = Blank();
        effects::DrawBall(c, k.x0, k.y0);
        Canvas want = Blank();
        for (int r = 0; r < 8; ++r)
            for (int col = 0; col < 8; ++col) {
                // The sums are widened to 64 bits so that INT32_MIN and INT32_MAX plus a ball
                // offset cannot overflow.
                const std::int64_t x = std::int64_t{k.x0} + col, y = std::int64_t{k.y0} + r;
                if (x < 0 || x > 159 || y < 0 || y > 99) continue;
                std::uint8_t& pixel = want[y * 160 + x];
                pixel = (pixel & effects::DotMask[8 * r + col]) | effects::DotPattern[8 * r + col];
            }
        EXPECT_EQ(c, want) << k.why;
    }
    Canvas c = Blank();
    effects::DrawBall(c, -3, 10);
    // With x0 = -3, canvas column 0 shows ball column 3 and canvas column 3 shows ball column 6.
    EXPECT_EQ(c[10 * 160 + 0], 0) << "ball column 3 of row 0 is rim";
    EXPECT_EQ(c[10 * 160 + 3], Background) << "ball column 6 of row 0 is a corner";
}

}  // namespace
