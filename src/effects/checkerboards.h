#pragma once
// Full-screen checkerboard effects. Each overwrites every canvas pixel and
// needs only SinTab and CosTab.

#include <array>
#include <cstdint>

#include "display/canvas.h"

namespace effects {

// Per-pixel depth of the nearest checker plane drawn so far; refilled by
// every DrawCheckerPlanes call and read by nothing else.
extern std::array<std::int32_t, display::CanvasBytes> PlaneDepth;

// Four see-through checker planes flying at the viewer one after another,
// nearest square wins, colour by approach phase; t is the raw tick count.
void DrawCheckerPlanes(display::Canvas& canvas, std::int32_t t);
// A rotating, zooming, panning checkerboard; t is the scene clock.
void DrawRotozoomChecker(display::Canvas& canvas, std::int32_t t);
// The rotating board at a fixed zoom, both coordinates bent by sines of the
// other; t is the raw tick count.
void DrawWarpedChecker(display::Canvas& canvas, std::int32_t t);
// A 16x16 checker scrolling down one pixel every 32 ms; t is the raw tick count.
void DrawScrollingChecker(display::Canvas& canvas, std::int32_t t);

}  // namespace effects
