/*
 * Drives the display presenter through the headless backend: PresentCanvas turns each 2×2 block of
 * canvas pixels into one half-block cell, fills Cells and hands them to the backend in one write.
 * PresentMasked lets a mask pick cells from a text screen instead. Fixture tests reset the backend
 * first, so its write count starts at zero.
 */
#include <gtest/gtest.h>

#include "display/blend_table.h"
#include "display/present.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

using display::BlendTable;
using display::Canvas;
using display::Cells;

class Presenter : public ::testing::Test {
  protected:
    // This runs before each TEST_F only; the Blend test uses plain TEST because it never presents.
    void SetUp() override {
        platform::UseBackend(platform::Backend::Headless);
        platform::headless::Reset();
    }
};

TEST(Blend, DiagonalIsIdentityAndKeyPairs) {
    for (int k = 0; k < 16; ++k) EXPECT_EQ(BlendTable[k * 16 + k], k) << k;
    // The index is right * 16 + left, as these notes show, and each pair here gives the same value
    // in both orders.
    EXPECT_EQ(BlendTable[15 * 16 + 0], 7);  // left 0, right 15
    EXPECT_EQ(BlendTable[0 * 16 + 15], 7);  // left 15, right 0
    EXPECT_EQ(BlendTable[7 * 16 + 8], 7);   // left 8, right 7
    EXPECT_EQ(BlendTable[8 * 16 + 7], 7);   // left 7, right 8
}

// A fixture canvas whose every cell differs: top pair (x & 15, 15), bottom
// pair (0, y & 15). Checks cell order, pixel pairing and the attribute layout.
TEST_F(Presenter, CellsFromPixelPairs) {
    Canvas canvas{};
    for (int y = 0; y < display::CanvasHeight; ++y) {
        for (int x = 0; x < display::CanvasWidth; ++x) {
            const bool left = x % 2 == 0;
            canvas[y * display::CanvasWidth + x] =
                y % 2 == 0 ? (left ? (x / 2) & 15 : 15) : (left ? 0 : (y / 2) & 15);
        }
    }
    display::PresentCanvas(canvas);
    EXPECT_EQ(platform::headless::WriteCount(), 1);
    for (int row = 0; row < display::ScreenRows; ++row) {
        for (int column = 0; column < display::ScreenColumns; ++column) {
            const auto cell = Cells[row * display::ScreenColumns + column];
            // Cell (column, row) takes canvas rows 2row and 2row+1 at x 2column and 2column+1. For
            // example, column 3 row 2 has a top pair of left 3 and right 15, and a bottom pair of
            // left 0 and right 2.
            const int top = BlendTable[15 * 16 + (column & 15)];
            const int bottom = BlendTable[(row & 15) * 16 + 0];
            ASSERT_EQ(cell.character, display::HalfBlockChar);
            // The top blend goes in the high nibble and the bottom blend in the low nibble.
            ASSERT_EQ(cell.attribute, top * 16 + bottom) << column << "," << row;
        }
    }
    EXPECT_EQ(platform::headless::LastCells(), Cells);
}

TEST_F(Presenter, MaskSelectsScreenCells) {
    Canvas canvas{};
    canvas.fill(12);
    display::TextScreen screen{};
    display::RevealMask mask{};
    display::PresentMasked(canvas, screen, mask);
    const display::CellBuffer plain = Cells;
    display::PresentCanvas(canvas);
    EXPECT_EQ(plain, Cells) << "an all-zero mask is the plain presenter";

    mask.fill(1);
    screen[2 * 5] = 'A';
    // The screen holds character and attribute bytes in pairs, so bytes 10 and 11 make up cell 5.
    screen[2 * 5 + 1] = 0x1e;
    display::PresentMasked(canvas, screen, mask);
    EXPECT_EQ(Cells[5], (display::ConsoleCell{'A', 0x1e}));
    // Once the mask is set, even a zeroed screen cell replaces the canvas.
    EXPECT_EQ(Cells[6], (display::ConsoleCell{0, 0}));
}

}  // namespace
