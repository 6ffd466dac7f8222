#pragma once
// Full-screen checkerboard effects. Each overwrites every canvas pixel.

#include <cstdint>

#include "display/canvas.h"

namespace effects {

// Two checker planes in perspective; t is the raw tick count.
void DrawCheckerPlanes(display::Canvas& canvas, std::int32_t t);
// A rotating, zooming checkerboard; t is the scene clock.
void DrawRotozoomChecker(display::Canvas& canvas, std::int32_t t);
// A checkerboard bent by sine waves; t is the raw tick count.
void DrawWarpedChecker(display::Canvas& canvas, std::int32_t t);
// A checkerboard scrolling under the greetings; t is the raw tick count.
void DrawScrollingChecker(display::Canvas& canvas, std::int32_t t);

}  // namespace effects
