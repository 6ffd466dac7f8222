#pragma once
// Rotating clouds of ball sprites: cube grid, torus, cross, linked rings.

#include <cstdint>

#include "display/canvas.h"

namespace effects {

// Fills the four clouds once at start-up (needs SinTab and CosTab).
void BuildPointClouds();
// Draws over the canvas; t is the scene clock; cloud 0 cube, 1 torus,
// 2 cross, anything else the rings.
void DrawDotObjects(display::Canvas& canvas, std::int32_t t, int cloud);

}  // namespace effects
