#pragma once
// The 8x8 code page 437 font that pixel outputs draw cells with: one glyph
// for each of the 256 character bytes, 8 rows of 8 pixels. The build makes
// it as data/cellfont.raw; a pixel output loads it into CellFont at start-up.

#include <array>
#include <cstdint>
#include <span>

namespace display {

inline constexpr int GlyphWidth = 8;
inline constexpr int GlyphHeight = 8;
inline constexpr int GlyphCount = 256;
inline constexpr int CellFontBytes = GlyphCount * GlyphHeight;

// Row r of character c's glyph is byte c * GlyphHeight + r; bit 7 is the
// leftmost pixel, a set bit shows the foreground colour.
using CellFontBits = std::array<std::uint8_t, CellFontBytes>;
using CellFontView = std::span<const std::uint8_t, CellFontBytes>;

inline constexpr const char* CellFontPath = "data/cellfont.raw";

extern CellFontBits CellFont;

// Glyphs whose rows every sound font file has, so that a truncated, zeroed
// or shifted file is told apart from a real font: blanks at 0 and 32, the
// full block at 219, the lower half block at 220 and the upper at 223.
struct GlyphAnchor {
    std::uint8_t character;
    std::uint8_t rows[GlyphHeight];
};
inline constexpr GlyphAnchor CellFontAnchors[] = {
    {0, {0, 0, 0, 0, 0, 0, 0, 0}},
    {32, {0, 0, 0, 0, 0, 0, 0, 0}},
    {219, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {220, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
    {223, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
};

// True when every anchor glyph is as listed above.
bool CellFontLooksSound(CellFontView font);

}  // namespace display
