#pragma once
// The three integer triangle fillers. Vertices are in 1/16 pixel (as
// ProjectPoints gives them), in any order and either winding. All share one
// scan conversion with a top-left rule: pixel (x, y), sampled at its top-left
// corner (16x, 16y), is drawn when the top edge is at or above it, the bottom
// edge below it, the left edge at or left of it and the right edge right of
// it, so two triangles sharing an edge never both draw nor both miss a pixel
// on it. They clip to the canvas and never write outside it, whatever the
// vertices. Slopes and gradients are 32-bit and wrap as the show's own do,
// so an edge thousands of pixels long draws whatever its wrapped slope gives
// (such edges occur only on triangles right at the camera).

#include <cstddef>
#include <cstdint>
#include <span>

#include "display/canvas.h"
#include "display/colour_ramps.h"

namespace render3d {

// One 256x256 texture page, texel (u, v) at byte v * 256 + u.
inline constexpr std::size_t TexturePageTexels = 256 * 256;
using TexturePage = std::span<const std::uint8_t, TexturePageTexels>;

// Fills the triangle with one colour byte.
void FillFlatTriangle(display::Canvas& canvas, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                      std::int32_t x2, std::int32_t y2, std::uint8_t colour);

// Gouraud: intensities i0..i2 (0..255) interpolated in 16.16, each pixel
// ramp[(value >> 20) & 15]; values past 255 at the edges wrap the ramp.
void FillShadedTriangle(display::Canvas& canvas, const display::ColourRamp& ramp, std::int32_t x0,
                        std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                        std::int32_t i0, std::int32_t i1, std::int32_t i2);

// Affine texture: (u, v) per vertex in 1/16 texel interpolated linearly in
// screen space; u and v each wrap at 256 texels (the page tiles).
void FillAffineTriangle(display::Canvas& canvas, TexturePage texture, std::int32_t x0, std::int32_t y0,
                        std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t u0,
                        std::int32_t v0, std::int32_t u1, std::int32_t v1, std::int32_t u2, std::int32_t v2);

}  // namespace render3d
