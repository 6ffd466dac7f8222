#pragma once
// Greetings pages in a 16x16 font, bouncing over the canvas.

#include <array>
#include <cstdint>

#include "display/canvas.h"

namespace effects {

inline constexpr int GreetingLines = 24;
inline constexpr int GreetingLinesPerPage = 4;
inline constexpr int GreetingPages = GreetingLines / GreetingLinesPerPage;
inline constexpr int GreetingChars = 10;
inline constexpr int GlyphSize = 16;
// One rendered line: 16 rows of 160 pixels.
inline constexpr int GreetingLineBytes = GlyphSize * GreetingChars * GlyphSize;

// Every greeting line rendered once at start-up, lines back to back: the
// colours, and the AND masks that let the background through (0xff).
extern std::array<std::uint8_t, GreetingLines * GreetingLineBytes> GreetingPixels;
extern std::array<std::uint8_t, GreetingLines * GreetingLineBytes> GreetingMasks;

// Splits the loaded font into pixels and mask, then renders every greeting
// line; once at start-up, after the font file is loaded into FontPixels.
void BuildGreetings();
// t is the scene clock. Pages follow each other every bounce; past the last
// page the last one stays.
void DrawGreetings(display::Canvas& canvas, std::int32_t t);

}  // namespace effects
