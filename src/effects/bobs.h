#pragma once
// A swarm of 256 sprites composited over the canvas.

#include <cstdint>

#include "display/canvas.h"

namespace effects {

// t is the scene clock; set selects one of four path sets (0..3).
void DrawBobs(display::Canvas& canvas, std::int32_t t, int set);

}  // namespace effects
