/*
 * Draws console cells as 8x8 glyph pixels into caller buffers, either as console colour numbers or
 * as 0x00RRGGBB values. Both grid functions go through DrawGrid, which checks every bound with
 * GridFits before the first write and then hands each cell to a per-format glyph drawer. Each
 * drawer turns a glyph row into pixels through masks built at compile time. The whole-screen
 * functions are the grid functions with the screen's size and a cell stride of ScreenColumns.
 * ScalePixels separately enlarges an RGB picture into whole-number squares.
 */
#include "display/cell_raster.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "display/console_palette.h"

namespace display {

// All zero until a font is loaded, so it fails CellFontLooksSound at glyph 219, whose rows read 0
// instead of 0xFF.
CellFontBits CellFont{};

namespace {

// A glyph row's 8 bits as 8 byte masks, leftmost pixel (bit 7) first:
// a pixel is (mask & foreground) | (~mask & background), no branch.
constexpr std::array<std::array<std::uint8_t, GlyphWidth>, 256> BuildRowMasks() {
    std::array<std::array<std::uint8_t, GlyphWidth>, 256> masks{};
    for (int bits = 0; bits < 256; ++bits) {
        // Pixel x tests bit 0x80 >> x, so bits 0xA0 give FF 00 FF 00 00 00 00 00.
        for (int x = 0; x < GlyphWidth; ++x) masks[bits][x] = (bits & (0x80 >> x)) ? 0xFF : 0x00;
    }
    return masks;
}
constexpr auto RowMasks = BuildRowMasks();
static_assert(RowMasks[0x80][0] == 0xFF && RowMasks[0x80][1] == 0 && RowMasks[0x01][7] == 0xFF);

// The same masks a 32-bit pixel wide, for the RGB picture.
constexpr std::array<std::array<std::uint32_t, GlyphWidth>, 256> BuildWideRowMasks() {
    std::array<std::array<std::uint32_t, GlyphWidth>, 256> masks{};
    for (int bits = 0; bits < 256; ++bits) {
        // Widened from RowMasks, so both pixel formats share one bit order.
        for (int x = 0; x < GlyphWidth; ++x) masks[bits][x] = RowMasks[bits][x] ? 0xFFFFFFFFu : 0u;
    }
    return masks;
}
constexpr auto WideRowMasks = BuildWideRowMasks();

// Is a picture of width x height pixels, rows rowStride apart, inside a
// buffer of size? (Divides rather than multiplies, so no stride can wrap.)
bool Fits(std::size_t size, std::size_t rowStride, std::size_t width, std::size_t height) {
    // The last row starts at (height - 1) * rowStride and needs width more, so the picture fits
    // when that product is <= size - width. Checking size < width first keeps the subtraction from
    // wrapping, and rowStride >= width >= 1 rules out dividing by zero. Example: size 1000, width
    // 640, stride 640, height 2 gives (1000 - 640) / 640 = 0 < 1, so it does not fit.
    if (width == 0 || height == 0 || rowStride < width || size < width) return false;
    return height - 1 <= (size - width) / rowStride;
}

bool GridFits(std::size_t cellsSize, int columns, int rows, std::size_t cellStride, std::size_t outSize,
              std::size_t rowStride) {
    // Rejected before the casts below, which would turn a negative count into a huge size.
    if (columns < 1 || rows < 1) return false;
    const auto c = static_cast<std::size_t>(columns), r = static_cast<std::size_t>(rows);
    return Fits(cellsSize, cellStride, c, r) && Fits(outSize, rowStride, c * GlyphWidth, r * GlyphHeight);
}

// Console colour numbers, 8 pixels at a time.
void DrawGlyphIndices(ConsoleCell cell, CellFontView font, std::uint8_t* at, std::size_t rowStride) {
    constexpr std::uint64_t EveryByte = 0x0101010101010101u;
    // Byte-uniform fills, so the masks' byte order does not matter.
    const std::uint64_t fg = (cell.attribute & 15) * EveryByte;
    const std::uint64_t bg = (cell.attribute >> 4) * EveryByte;
    const std::uint8_t* glyph = &font[cell.character * GlyphHeight];
    // Each row is one unaligned 8-byte store through memcpy, so at need not be aligned.
    for (int y = 0; y < GlyphHeight; ++y, at += rowStride) {
        std::uint64_t mask;
        std::memcpy(&mask, RowMasks[glyph[y]].data(), sizeof mask);
        const std::uint64_t pixels = (mask & fg) | (~mask & bg);
        std::memcpy(at, &pixels, sizeof pixels);
    }
}

// 0x00RRGGBB pixels, two at a time in 64-bit words.
void DrawGlyphRgb(ConsoleCell cell, CellFontView font, std::uint32_t* at, std::size_t rowStride) {
    // Both halves equal, so the words' byte order does not matter.
    const std::uint64_t fg = ConsolePalette[cell.attribute & 15] * 0x100000001u;
    const std::uint64_t bg = ConsolePalette[cell.attribute >> 4] * 0x100000001u;
    const std::uint8_t* glyph = &font[cell.character * GlyphHeight];
    for (int y = 0; y < GlyphHeight; ++y, at += rowStride) {
        const std::uint32_t* mask = WideRowMasks[glyph[y]].data();
        // Each step covers two 32-bit pixels, so four 64-bit stores fill a glyph row.
        for (int x = 0; x < GlyphWidth; x += 2) {
            std::uint64_t m;
            std::memcpy(&m, mask + x, sizeof m);
            const std::uint64_t pixels = (m & fg) | (~m & bg);
            std::memcpy(at + x, &pixels, sizeof pixels);
        }
    }
}

// rowStride counts Pixel elements rather than bytes, for both the uint8_t and the uint32_t
// instantiation.
template <typename Pixel, typename DrawGlyph>
bool DrawGrid(std::span<const ConsoleCell> cells, int columns, int rows, std::size_t cellStride,
              CellFontView font, std::span<Pixel> out, std::size_t rowStride, DrawGlyph drawGlyph) {
    // Checked before any write, which is why a false result leaves out untouched.
    if (!GridFits(cells.size(), columns, rows, cellStride, out.size(), rowStride)) return false;
    for (int row = 0; row < rows; ++row) {
        const ConsoleCell* line = &cells[static_cast<std::size_t>(row) * cellStride];
        Pixel* top = &out[static_cast<std::size_t>(row) * GlyphHeight * rowStride];
        for (int column = 0; column < columns; ++column) {
            drawGlyph(line[column], font, top + column * GlyphWidth, rowStride);
        }
    }
    return true;
}

}  // namespace

// Glyph 219's rows are bytes 1752..1759, character times GlyphHeight.
bool CellFontLooksSound(CellFontView font) {
    for (const GlyphAnchor& anchor : CellFontAnchors) {
        if (std::memcmp(&font[anchor.character * GlyphHeight], anchor.rows, GlyphHeight) != 0) return false;
    }
    return true;
}

bool RasteriseGridIndices(std::span<const ConsoleCell> cells, int columns, int rows, std::size_t cellStride,
                          CellFontView font, std::span<std::uint8_t> out, std::size_t rowStride) {
    return DrawGrid(cells, columns, rows, cellStride, font, out, rowStride, DrawGlyphIndices);
}

bool RasteriseGridRgb(std::span<const ConsoleCell> cells, int columns, int rows, std::size_t cellStride,
                      CellFontView font, std::span<std::uint32_t> out, std::size_t rowStride) {
    return DrawGrid(cells, columns, rows, cellStride, font, out, rowStride, DrawGlyphRgb);
}

bool RasteriseIndices(CellsView cells, CellFontView font, std::span<std::uint8_t> out, std::size_t rowStride) {
    // A cell stride equal to the width means the screen's cell rows are contiguous.
    return RasteriseGridIndices(cells, ScreenColumns, ScreenRows, ScreenColumns, font, out, rowStride);
}

bool RasteriseRgb(CellsView cells, CellFontView font, std::span<std::uint32_t> out, std::size_t rowStride) {
    return RasteriseGridRgb(cells, ScreenColumns, ScreenRows, ScreenColumns, font, out, rowStride);
}

bool ScalePixels(std::span<const std::uint32_t> src, int width, int height, std::size_t srcStride, int scale,
                 std::span<std::uint32_t> dst, std::size_t dstStride) {
    if (scale < 1 || width < 1 || height < 1) return false;
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    const auto s = static_cast<std::size_t>(scale);
    // Both buffers are checked before the loop, so a false result writes nothing.
    if (!Fits(src.size(), srcStride, w, h) || !Fits(dst.size(), dstStride, w * s, h * s)) return false;
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint32_t* from = &src[y * srcStride];
        // Source row y becomes destination rows y*s through y*s + s - 1; this is the first of
        // them.
        std::uint32_t* first = &dst[y * s * dstStride];
        if (s == 1) {
            std::memcpy(first, from, w * sizeof *first);
        } else if (s == 2) {
            // The common case, a pixel pair per 64-bit store.
            for (std::size_t x = 0; x < w; ++x) {
                // The multiply copies the pixel into both 32-bit halves of the 64-bit value.
                const std::uint64_t pair = from[x] * 0x100000001u;
                std::memcpy(first + 2 * x, &pair, sizeof pair);
            }
        } else {
            for (std::size_t x = 0; x < w; ++x) std::fill_n(first + x * s, s, from[x]);
        }
        // The other rows of the square are copies of the first.
        for (std::size_t k = 1; k < s; ++k) std::memcpy(first + k * dstStride, first, w * s * sizeof *first);
    }
    return true;
}

}  // namespace display
