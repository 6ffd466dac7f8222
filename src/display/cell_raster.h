#pragma once
// The cell rasteriser: 80x50 console cells drawn as the 640x400 picture of
// the console the show was made for, each cell an 8x8 code page 437 glyph
// in its attribute's colours (low nibble foreground, high nibble
// background). Every pixel output (the window, the previewer, the capture,
// sixel and kitty graphics) draws its picture here, so they all agree to
// the pixel. Pure functions over the caller's buffers: no state, no
// allocation, no platform calls.

#include <cstddef>
#include <cstdint>
#include <span>

#include "display/canvas.h"
#include "display/cell_font.h"

namespace display {

inline constexpr int PictureWidth = ScreenColumns * GlyphWidth;   // 640
inline constexpr int PictureHeight = ScreenRows * GlyphHeight;   // 400
inline constexpr int PicturePixels = PictureWidth * PictureHeight;

using CellsView = std::span<const ConsoleCell, CellCount>;

// One byte per pixel, the console colour number 0..15 (for palette-based
// outputs such as sixel). Row y starts at out[y * rowStride]. Returns false
// and writes nothing when out is too small for the picture at that stride
// or the stride is narrower than the picture.
bool RasteriseIndices(CellsView cells, CellFontView font, std::span<std::uint8_t> out,
                      std::size_t rowStride = PictureWidth);

// The same picture as 0x00RRGGBB pixels of ConsolePalette (the layout of
// XRGB8888 textures and of 32-bit little-endian BGRX images).
bool RasteriseRgb(CellsView cells, CellFontView font, std::span<std::uint32_t> out,
                  std::size_t rowStride = PictureWidth);

// Any grid of cells, for sheets wider or taller than the screen: columns x
// rows cells, row r of cells starting at cells[r * cellStride], drawn with
// its top-left pixel at out[0]. Same checks and results as above.
bool RasteriseGridIndices(std::span<const ConsoleCell> cells, int columns, int rows, std::size_t cellStride,
                          CellFontView font, std::span<std::uint8_t> out, std::size_t rowStride);
bool RasteriseGridRgb(std::span<const ConsoleCell> cells, int columns, int rows, std::size_t cellStride,
                      CellFontView font, std::span<std::uint32_t> out, std::size_t rowStride);

// Nearest-neighbour enlargement by a whole number: every source pixel
// becomes a scale x scale square. The source is width x height pixels with
// rows srcStride apart; the destination rows are dstStride apart. Returns
// false and writes nothing when scale < 1 or either buffer is too small.
bool ScalePixels(std::span<const std::uint32_t> src, int width, int height, std::size_t srcStride, int scale,
                 std::span<std::uint32_t> dst, std::size_t dstStride);

}  // namespace display
