/*
 * Tests the four checkerboard effects, each drawn by a function taking a canvas and a clock. It
 * samples single pixels at known clocks, checks that every pixel is overwritten using only the
 * effect's own colours, checks that a plane just past its wrap covers nothing, and checks that the
 * scroller stands still for the first 31 ms on either side of zero. The trig tables are built once
 * for the suite.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "display/canvas.h"
#include "effects/checkerboards.h"
#include "math/trig.h"

namespace {

using display::Canvas;

class Checkerboards : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { math::BuildTrigTables(); }
};

using DrawFn = void (*)(Canvas&, std::int32_t);

// The canvas is row-major, CanvasWidth bytes per row.
std::uint8_t PixelAt(const Canvas& canvas, int x, int y) { return canvas[y * display::CanvasWidth + x]; }

TEST_F(Checkerboards, PixelValues) {
    struct Case { const char* why; DrawFn draw; std::int32_t t; int x, y; int colour; };
    // The scroller's squares are 16 pixels wide, so (16, 0) differs from (0, 0) and (16, 16)
    // matches it; every 32 ms the picture moves down one row.
    const Case cases[] = {
        {"planes t=0: no plane's square at the centre", effects::DrawCheckerPlanes, 0, 80, 50, 0},
        {"planes t=0: nearest plane 3 wins at the corner", effects::DrawCheckerPlanes, 0, 0, 0, 3},
        {"planes t=0: plane 1 through plane 2's and 3's holes", effects::DrawCheckerPlanes, 0, 40, 25, 9},
        {"rotozoom t=0: centre", effects::DrawRotozoomChecker, 0, 80, 50, 12},
        {"rotozoom t=0: last pixel of the centre square", effects::DrawRotozoomChecker, 0, 84, 50, 12},
        {"rotozoom t=0: next square to the right", effects::DrawRotozoomChecker, 0, 85, 50, 4},
        {"rotozoom t=0: top row of the centre square", effects::DrawRotozoomChecker, 0, 80, 46, 12},
        {"rotozoom t=0: negative U shifts to -1, the other colour", effects::DrawRotozoomChecker, 0, 80, 45, 4},
        {"warped t=0: centre", effects::DrawWarpedChecker, 0, 80, 50, 13},
        {"warped t=0: bottom-right corner", effects::DrawWarpedChecker, 0, 159, 99, 1},
        {"scroller t=0: origin", effects::DrawScrollingChecker, 0, 0, 0, 7},
        {"scroller t=0: next square across", effects::DrawScrollingChecker, 0, 16, 0, 5},
        {"scroller t=0: diagonal square", effects::DrawScrollingChecker, 0, 16, 16, 7},
        {"scroller t=32: row 1 shows what row 0 showed", effects::DrawScrollingChecker, 32, 0, 1, 7},
        {"scroller t=32: row 0 from row -1", effects::DrawScrollingChecker, 32, 0, 0, 5},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        // 0xee is not among any effect's colours, so an unwritten pixel shows up.
        canvas.fill(0xee);
        c.draw(canvas, c.t);
        EXPECT_EQ(int{PixelAt(canvas, c.x, c.y)}, c.colour) << c.why;
    }
}

// Every pixel is written: nothing of a sentinel survives, and only the
// effect's own colours appear.
TEST_F(Checkerboards, OverwriteTheWholeCanvasInTheirOwnColours) {
    struct Case { const char* name; DrawFn draw; std::initializer_list<int> colours; };
    const Case cases[] = {
        {"planes", effects::DrawCheckerPlanes, {0, 1, 9, 3, 11, 15}},
        {"rotozoom", effects::DrawRotozoomChecker, {12, 4}},
        {"warped", effects::DrawWarpedChecker, {13, 1}},
        {"scroller", effects::DrawScrollingChecker, {7, 5}},
    };
    for (const Case& c : cases) {
        // Negative and very large clocks are included, so wrapped or negative phases must still
        // map to the effect's colours.
        for (std::int32_t t : {0, 777, -5000, 123456789}) {
            Canvas canvas;
            canvas.fill(0xee);
            c.draw(canvas, t);
            for (std::uint8_t v : canvas) {
                ASSERT_TRUE(std::ranges::find(c.colours, v) != c.colours.end())
                    << c.name << " t=" << t << " colour " << int(v);
            }
        }
    }
}

// At t = 1240 plane 1 has just wrapped (phase 112, z = 400): its squares
// are wider than the canvas and its bit is 0 everywhere, so its colour (1)
// is nowhere, while the other three planes draw.
TEST_F(Checkerboards, PlaneJustPastItsWrapCoversNothing) {
    Canvas canvas;
    effects::DrawCheckerPlanes(canvas, 1240);
    EXPECT_EQ(std::ranges::count(canvas, 1), 0);
    EXPECT_GT(std::ranges::count(canvas, 15), 0);
}

// Truncating division: -31..31 ms all give quotient 0.
TEST_F(Checkerboards, ScrollerIsStillForTheFirst31MsEitherSide) {
    Canvas atZero, other;
    effects::DrawScrollingChecker(atZero, 0);
    for (std::int32_t t : {-31, -1, 31}) {
        // other is reused across clocks; this works because each draw overwrites the whole canvas,
        // as the test above checks.
        effects::DrawScrollingChecker(other, t);
        EXPECT_EQ(other, atZero) << t;
    }
}

}  // namespace
