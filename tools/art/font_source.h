#pragma once
// The greetings font: 32 glyphs of 16x16 drawn as text, turned into the
// 16-row strip of the font file (0 black, 1 transparent, 2 white).

#include <cstdint>
#include <string>
#include <vector>

namespace art {

inline constexpr int GlyphSize = 16;
inline constexpr int GlyphCount = 32;
inline constexpr int FontStripWidth = GlyphSize * GlyphCount;  // 512 bytes per row
inline constexpr std::uint8_t FontBlack = 0;
inline constexpr std::uint8_t FontClear = 1;
inline constexpr std::uint8_t FontWhite = 2;

// Parses the font source and outlines every white area in black; the result
// is 16 rows of 512 bytes, glyph g in columns 16g..16g+15.
bool BuildFontStrip(const std::string& text, const std::string& name, std::vector<std::uint8_t>& strip,
                    std::string& error);

}  // namespace art
