#pragma once
// The slow path: a perspective-correct textured triangle in double
// precision, interpolating 1/depth, u/depth and v/depth along the edges and
// dividing once per pixel. Units as the integer fillers: 1/16 pixel, 1/16
// texel, depth in object units (Fixed, from ProjectPoints).

#include <cstdint>

#include "display/canvas.h"
#include "render3d/fillers.h"

namespace render3d {

// Draws the triangle row by row through DrawPerspectiveSpan. Depths should
// be positive (the culling keeps only depths above NearLimit); a triangle
// with a zero depth has no 1/depth and is not drawn. The texture index wraps as a whole
// ((row << 8) + column) & 0xFFFF, so a column past 255 runs into the next row.
void FillPerspectiveTriangle(display::Canvas& canvas, TexturePage texture, std::int32_t x0, std::int32_t y0,
                             std::int32_t d0, std::int32_t x1, std::int32_t y1, std::int32_t d1, std::int32_t x2,
                             std::int32_t y2, std::int32_t d2, std::int32_t u0, std::int32_t v0, std::int32_t u1,
                             std::int32_t v1, std::int32_t u2, std::int32_t v2);

// One row: pixels ceil(xa) .. ceil(xb) - 1 clipped to the canvas, with
// (iz, uz, vz) interpolated from a to b; nothing when xb <= xa or the row
// is off the canvas. Pixels in whole pixels, texels in whole texels.
void DrawPerspectiveSpan(display::Canvas& canvas, double xa, double xb, double iza, double uza, double vza,
                         double izb, double uzb, double vzb, int row, TexturePage texture);

}  // namespace render3d
