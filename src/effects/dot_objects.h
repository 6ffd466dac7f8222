#pragma once
// Rotating clouds of ball sprites: cube grid, torus, cross, linked rings.
// Each frame turns the chosen cloud, sorts its points far to near and
// stamps an 8x8 ball per point over what the canvas already shows.

#include <array>
#include <cstdint>

#include "display/canvas.h"

namespace effects {

inline constexpr int MaxCloudPoints = 4096;
inline constexpr int CloudCount = 4;

// count points of (x, y, z) Fixed triples, and the list 0..count-1 that the
// depth sort takes as the points to order.
struct PointCloud {
    int count;
    std::array<std::int32_t, 3 * MaxCloudPoints> points;
    std::array<std::int32_t, MaxCloudPoints> order;
};

// 0 cube grid (4096), 1 torus (2048), 2 cross of six cubes (3072),
// 3 two linked rings (2048); built once, read-only afterwards.
extern std::array<PointCloud, CloudCount> PointClouds;

// The ball: canvas pixel = (pixel & DotMask[8r + c]) | DotPattern[8r + c].
extern const std::array<std::uint8_t, 64> DotPattern;
extern const std::array<std::uint8_t, 64> DotMask;

// Stamps one ball with its top-left pixel at (x0, y0); the parts that fall
// off the canvas are skipped pixel by pixel.
void DrawBall(display::Canvas& canvas, std::int32_t x0, std::int32_t y0);

// Fills the four clouds once at start-up (needs SinTab and CosTab).
void BuildPointClouds();
// Draws over the canvas; t is the scene clock; cloud 0 cube, 1 torus,
// 2 cross, anything else the rings.
void DrawDotObjects(display::Canvas& canvas, std::int32_t t, int cloud);

}  // namespace effects
