#pragma once
// Greetings pages in a 16x16 font, bouncing over the canvas.

#include <cstdint>

#include "display/canvas.h"

namespace effects {

// Splits the loaded font into pixels and mask, then renders every greeting
// line; once at start-up, after the font file is loaded into FontPixels.
void BuildGreetings();
// t is the scene clock.
void DrawGreetings(display::Canvas& canvas, std::int32_t t);

}  // namespace effects
