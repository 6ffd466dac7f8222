#pragma once
// The cloud texture seen through a wandering ripple, in one of four colour
// ramps, and the flicker one scene lays over it.

#include <array>
#include <cstdint>

#include "display/canvas.h"

namespace effects {

inline constexpr int RippleColumns = 320;
inline constexpr int RippleRows = 200;
inline constexpr int RippleEntries = RippleColumns * RippleRows;
// The height grid has one more row and column than the offset tables.
inline constexpr int RippleGridColumns = RippleColumns + 1;
inline constexpr int RippleGridRows = RippleRows + 1;

// Start-up scratch: cosine of the distance from the grid's centre.
extern std::array<std::int32_t, RippleGridColumns * RippleGridRows> RippleHeight;
// Texture offsets from the ripple's slope, row-major, RippleColumns per row.
extern std::array<std::int32_t, RippleEntries> RippleDX;
extern std::array<std::int32_t, RippleEntries> RippleDY;

// Fills RippleDX and RippleDY once at start-up (needs CosTab).
void BuildRippleTables();
// variant 1 red, 2 magenta, 3 green, 4 blue (others are taken as the nearest
// of these); t is the scene clock. Reads CloudTexture, overwrites every pixel.
void DrawRippleTexture(display::Canvas& canvas, std::int32_t t, int variant);
// Blacks out the even columns while t / period is even; period 40 or 20 ms
// (a period below 1 leaves the canvas alone).
void FlickerEvenColumns(display::Canvas& canvas, std::int32_t t, std::int32_t period);

}  // namespace effects
