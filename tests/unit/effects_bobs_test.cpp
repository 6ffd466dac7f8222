/*
 * Tests the bob swarm: BobPosition turns the clock, a set number and a bob number into a top-left
 * position; DrawBobs draws a whole set; DrawSprite stamps an eight-row BobPattern through BobMask.
 * A nonzero mask byte keeps the canvas pixel, and a zero byte writes the pattern, so the sprite's
 * corners keep the background. The fixture builds the trig tables once, and each test prefills the
 * canvas with Background so written pixels can be counted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "display/canvas.h"
#include "effects/bobs.h"
#include "math/trig.h"

namespace {

using display::Canvas;
using effects::BobMask;
using effects::BobPattern;
using effects::BobSize;

class Bobs : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { math::BuildTrigTables(); }
};

constexpr std::uint8_t Background = 0xee;

TEST_F(Bobs, Positions) {
    struct Case { const char* why; std::int32_t t; int set, n, x, y; };
    // At t = 2560 the bounce is 0, so y is the bob's own row; unknown and negative sets give x 0
    // and y equal to the bounce alone, which is 0 at t = 2560 and 51 at t = 1000.
    const Case cases[] = {
        {"t=0: bounce 120, below the canvas", 0, 0, 0, 80 + 0, 170},
        {"t=2560, set 2: bounce 0", 2560, 2, 0, 80, 80},
        {"t=2560, set 2: bob 1", 2560, 2, 1, 80, 78},
        {"t=2560, set 2: last bob, above the top", 2560, 2, 255, 79, -7},
        {"t=2560, set 0: wholly below", 2560, 0, 0, 58, 101},
        {"t=1000, set 1: bounce 51", 1000, 1, 0, 116, 66},
        {"t=1000, set 1: last bob on row 100", 1000, 1, 255, 107, 100},
        {"unknown set: left edge at the bounce", 2560, 7, 42, 0, 0},
        {"negative set", 1000, -1, 0, 0, 51},
    };
    for (const Case& c : cases) {
        const effects::BobPlace p = effects::BobPosition(c.t, c.set, c.n);
        EXPECT_EQ(p.x, c.x) << c.why;
        EXPECT_EQ(p.y, c.y) << c.why;
    }
}

TEST_F(Bobs, NothingDrawnWhileTheSwarmIsBelow) {
    for (int set = 0; set < 4; ++set) {
        Canvas canvas;
        canvas.fill(Background);
        // At t = 0 every set is pushed down by a bounce of 120, so the canvas must come back with
        // every byte still Background.
        effects::DrawBobs(canvas, 0, set);
        EXPECT_EQ(std::ranges::count(canvas, Background), display::CanvasBytes) << set;
    }
}

// The sprite at a position: which of its rows land, and the corners that keep
// the background.
TEST_F(Bobs, SpriteClipsRowByRowAndKeepsCorners) {
    struct Case { const char* why; int x, y, firstRow, lastRow; };
    // For y = 100 the range 8..7 is empty, so zero drawn rows are expected.
    const Case cases[] = {
        {"inside", 40, 40, 0, 7},
        {"y = 96: rows 0-3", 40, 96, 0, 3},
        {"y = -3: rows 3-7", 40, -3, 3, 7},
        {"y = -7: row 7 on canvas row 0", 40, -7, 7, 7},
        {"y = 100: nothing", 40, 100, 8, 7},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        canvas.fill(Background);
        effects::DrawSprite(canvas, c.x, c.y, BobPattern, BobMask);
        int drawnRows = 0;
        for (int r = 0; r < BobSize; ++r) {
            const int y = c.y + r;
            if (y < 0 || y >= display::CanvasHeight) continue;
            for (int k = 0; k < BobSize; ++k) {
                // Where the mask is nonzero the background must survive, and elsewhere the pattern
                // byte is written.
                const std::uint8_t want = BobMask[r * BobSize + k] != 0 ? Background : BobPattern[r * BobSize + k];
                ASSERT_EQ(canvas[y * display::CanvasWidth + c.x + k], want) << c.why << " r=" << r << " k=" << k;
            }
            ++drawnRows;
        }
        EXPECT_EQ(drawnRows, c.lastRow - c.firstRow + 1) << c.why;
        // Nothing changes off the sprite: only its non-corner pixels differ.
        int painted = 0;
        for (int r = c.firstRow; r <= c.lastRow; ++r) {
            for (int k = 0; k < BobSize; ++k) painted += BobMask[r * BobSize + k] == 0;
        }
        // The count of changed pixels must equal the unmasked pixels in the visible rows, so
        // nothing outside the sprite was touched.
        EXPECT_EQ(display::CanvasBytes - std::ranges::count(canvas, Background), painted) << c.why;
    }
}

// A sprite hanging off the left or right edge draws its on-canvas columns
// and wraps into no other row.
TEST_F(Bobs, SpriteClipsColumnByColumn) {
    Canvas canvas;
    canvas.fill(Background);
    effects::DrawSprite(canvas, -5, 10, BobPattern, BobMask);
    effects::DrawSprite(canvas, 157, 30, BobPattern, BobMask);
    // With x = -5, canvas column 0 shows sprite column 5, and canvas row 13 is sprite row 3.
    EXPECT_EQ(canvas[13 * display::CanvasWidth + 0], BobPattern[3 * BobSize + 5]);
    // Sprite columns -5..-1 of row 13 would fall on index 13*160-5..13*160-1, the end of row 12,
    // if not clipped.
    EXPECT_EQ(canvas[12 * display::CanvasWidth + 159], Background) << "no wrap into the row above";
    EXPECT_EQ(canvas[33 * display::CanvasWidth + 159], BobPattern[3 * BobSize + 2]);
    // Sprite columns past 159 on row 33 would fall on the start of row 34 if not clipped.
    EXPECT_EQ(canvas[34 * display::CanvasWidth + 0], Background) << "no wrap into the row below";
}

}  // namespace
