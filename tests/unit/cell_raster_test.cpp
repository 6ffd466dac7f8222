// The cell rasteriser: glyph bits and attribute nibbles land on the right
// pixels in the right colours, the two outputs agree, strides and buffer
// sizes are honoured, and the shared scaler enlarges exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "display/cell_raster.h"
#include "display/console_palette.h"

namespace {

using display::CellBuffer;
using display::ConsoleCell;
using display::PictureHeight;
using display::PicturePixels;
using display::PictureWidth;

// A font where glyph c's row r is c ^ r: every bit pattern occurs and no
// two neighbouring glyphs or rows look alike.
display::CellFontBits PatternFont() {
    display::CellFontBits font{};
    for (int c = 0; c < 256; ++c) {
        for (int r = 0; r < 8; ++r) font[c * 8 + r] = static_cast<std::uint8_t>(c ^ r);
    }
    return font;
}

// Character i*7+3 and attribute i*13+5 wrap to 8 bits, so neighbouring cells differ in glyph and
// in both colour nibbles; for example, cell 1 is character 10 with attribute 0x12, which is
// foreground 2 on background 1.
CellBuffer MixedCells() {
    CellBuffer cells{};
    for (int i = 0; i < display::CellCount; ++i) {
        cells[i] = {static_cast<std::uint8_t>(i * 7 + 3), static_cast<std::uint8_t>(i * 13 + 5)};
    }
    return cells;
}

TEST(CellRaster, GlyphBitsPickForegroundAndBackgroundByNibble) {
    const display::CellFontBits font = PatternFont();
    CellBuffer cells{};
    // Cell (column 1, row 2): character 0xA5, yellow (14) on blue (1).
    cells[2 * 80 + 1] = {0xA5, 0x1E};
    // 99 is outside the 16 console indices, so any pixel of the checked cell left unwritten would
    // fail the comparison.
    std::vector<std::uint8_t> picture(PicturePixels, 99);
    ASSERT_TRUE(display::RasteriseIndices(cells, font, picture));
    for (int r = 0; r < 8; ++r) {
        const std::uint8_t bits = 0xA5 ^ r;
        for (int x = 0; x < 8; ++x) {
            const int expected = (bits & (0x80 >> x)) ? 14 : 1;  // bit 7 is the leftmost pixel
            // The cell's pixel block starts at picture row 2*8 and column 1*8; for r = 0 the bits
            // are 0xA5 = 10100101, so x = 0 gives foreground 14 and x = 1 gives background 1.
            EXPECT_EQ(picture[(2 * 8 + r) * PictureWidth + 8 + x], expected) << "row " << r << " x " << x;
        }
    }
    // The cells around it are character 0 on black: glyph rows 0..7 of 0 ^ r.
    EXPECT_EQ(picture[0], 0);
}

// Both outputs are built from the same mixed cells, and the RGB image must be exactly the palette
// lookup of the index image at every pixel; ASSERT stops at the first mismatch.
TEST(CellRaster, RgbIsThePaletteOfTheIndices) {
    const display::CellFontBits font = PatternFont();
    const CellBuffer cells = MixedCells();
    std::vector<std::uint8_t> indices(PicturePixels);
    std::vector<std::uint32_t> rgb(PicturePixels);
    ASSERT_TRUE(display::RasteriseIndices(cells, font, indices));
    ASSERT_TRUE(display::RasteriseRgb(cells, font, rgb));
    for (int i = 0; i < PicturePixels; ++i) {
        ASSERT_EQ(rgb[i], display::ConsolePalette[indices[i]]) << "pixel " << i;
    }
    EXPECT_EQ(display::ConsolePalette[12], 0xFF0000u) << "console 12 is light red";
}

TEST(CellRaster, StrideLeavesTheGapUntouched) {
    const display::CellFontBits font = PatternFont();
    const CellBuffer cells = MixedCells();
    // Each row gains five pixels of gap; the gap is prefilled with 0xDEADBEEF and must come
    // through unchanged.
    constexpr std::size_t Stride = PictureWidth + 5;
    std::vector<std::uint32_t> tight(PicturePixels);
    std::vector<std::uint32_t> wide(Stride * PictureHeight, 0xDEADBEEF);
    ASSERT_TRUE(display::RasteriseRgb(cells, font, tight));
    ASSERT_TRUE(display::RasteriseRgb(cells, font, wide, Stride));
    for (int y = 0; y < PictureHeight; ++y) {
        // Row y of the wide buffer starts at y*Stride; its first PictureWidth pixels must match
        // the tight row.
        ASSERT_TRUE(std::equal(tight.begin() + y * PictureWidth, tight.begin() + (y + 1) * PictureWidth,
                               wide.begin() + y * Stride));
        for (std::size_t x = PictureWidth; x < Stride; ++x) ASSERT_EQ(wide[y * Stride + x], 0xDEADBEEFu);
    }
}

TEST(CellRaster, RefusesBuffersTooSmallAndWritesNothing) {
    const display::CellFontBits font = PatternFont();
    const CellBuffer cells = MixedCells();
    struct Case {
        std::size_t size;
        std::size_t stride;
        const char* why;
    };
    // With stride PictureWidth+1 the last row ends at
    // (PictureHeight-1)*(PictureWidth+1)+PictureWidth, which is PicturePixels+PictureHeight-1 and
    // so past the buffer; a stride of 2^62 times any height of four or more wraps a 64-bit size.
    const Case cases[] = {
        {PicturePixels - 1, PictureWidth, "one pixel short"},
        {PicturePixels, PictureWidth - 1, "stride narrower than the picture"},
        {PicturePixels, PictureWidth + 1, "stride fits, the last row does not"},
        {PicturePixels, std::size_t{1} << 62, "a stride that would wrap a multiplication"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> rgb(c.size, 7);
        std::vector<std::uint8_t> indices(c.size, 7);
        EXPECT_FALSE(display::RasteriseRgb(cells, font, rgb, c.stride)) << c.why;
        EXPECT_FALSE(display::RasteriseIndices(cells, font, indices, c.stride)) << c.why;
        // Both buffers still hold only 7 afterwards, so each refusal happens before any pixel is
        // written.
        EXPECT_TRUE(std::all_of(rgb.begin(), rgb.end(), [](std::uint32_t p) { return p == 7; })) << c.why;
        EXPECT_TRUE(std::all_of(indices.begin(), indices.end(), [](std::uint8_t p) { return p == 7; })) << c.why;
    }
}

TEST(CellRaster, ScalePixelsMakesWholeSquares) {
    // A 3x2 picture, enlarged 1, 2 and 3 times into a destination with a gap.
    const std::array<std::uint32_t, 6> src = {1, 2, 3, 4, 5, 6};
    for (int scale = 1; scale <= 3; ++scale) {
        // Two extra columns per destination row form a gap that must stay zero; each destination
        // pixel (x, y) takes source (x/scale, y/scale), so at scale 2 pixel (3, 1) takes source
        // (1, 0), which is 2.
        const std::size_t stride = 3 * scale + 2;
        std::vector<std::uint32_t> dst(stride * 2 * scale, 0);
        ASSERT_TRUE(display::ScalePixels(src, 3, 2, 3, scale, dst, stride));
        for (int y = 0; y < 2 * scale; ++y) {
            for (int x = 0; x < 3 * scale; ++x) {
                ASSERT_EQ(dst[y * stride + x], src[(y / scale) * 3 + x / scale]) << scale << "x at " << x << "," << y;
            }
            EXPECT_EQ(dst[y * stride + 3 * scale], 0u) << "the gap is kept";
        }
    }
    std::vector<std::uint32_t> dst(64, 0);
    EXPECT_FALSE(display::ScalePixels(src, 3, 2, 3, 0, dst, 8)) << "scale 0";
    // At scale 5, 10 rows at stride 15 need 150 elements, but dst holds 64.
    EXPECT_FALSE(display::ScalePixels(src, 3, 2, 3, 5, dst, 15)) << "destination too small";
    // A height of 3 at source stride 3 needs 9 pixels, but src holds 6.
    EXPECT_FALSE(display::ScalePixels(src, 3, 3, 3, 1, dst, 8)) << "source too small";
}

TEST(CellFont, AnchorsTellARealFontFromDamage) {
    display::CellFontBits font{};
    EXPECT_FALSE(display::CellFontLooksSound(font)) << "all zero";
    // Each anchor's eight rows are written at character*8, so a font holding only the anchors
    // passes; rotating the font by one byte moves every anchor row, and the check fails.
    for (const auto& anchor : display::CellFontAnchors) {
        std::copy(anchor.rows, anchor.rows + 8, font.begin() + anchor.character * 8);
    }
    EXPECT_TRUE(display::CellFontLooksSound(font));
    std::rotate(font.begin(), font.begin() + 1, font.end());
    EXPECT_FALSE(display::CellFontLooksSound(font)) << "shifted by a byte";
}

}  // namespace
