#pragma once
// The flower flying in over the logo: camera paths and the scene's drawing.

#include <array>
#include <cstdint>

#include "display/canvas.h"

namespace render3d {

inline constexpr int CameraPathEntries = 7000;

// Indexed by the scene clock in ms; a clock past the end reads the last entry.
extern std::array<std::int32_t, CameraPathEntries> PathX;
extern std::array<std::int32_t, CameraPathEntries> PathZ;

// Fills both camera paths once at start-up (needs SinTab and CosTab).
void BuildCameraPaths();

// Draws the flower at scene clock t into the canvas, cleared to the key
// colour 16 first. variant 0 enters from the right in green, 1 from the left
// in magenta. The caller builds the key-colour mask and presents.
void DrawFlowerScene(display::Canvas& canvas, std::int32_t t, int variant);

}  // namespace render3d
