#pragma once
// The cloud texture seen through a moving ripple, in one of four colour ramps.

#include <cstdint>

#include "display/canvas.h"

namespace effects {

// Fills RippleDX and RippleDY once at start-up (needs CosTab).
void BuildRippleTables();
// variant 1 red, 2 magenta, 3 green, 4 blue; t is the scene clock.
void DrawRippleTexture(display::Canvas& canvas, std::int32_t t, int variant);
// Blanks every even column on and off; period 40 or 20 ms.
void FlickerEvenColumns(display::Canvas& canvas, std::int32_t t, std::int32_t period);

}  // namespace effects
