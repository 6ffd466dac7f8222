#pragma once
// Which projected triangles are drawn at all: off-canvas, back-facing and
// too-near triangles are dropped. Projected points are (sx, sy, depth)
// triples from ProjectPoints; a face f is the vertex indices faces[3f..3f+2].

#include <cstdint>
#include <span>

namespace render3d {

// Vertices at or nearer than this depth (1/16 object unit) reject a face.
inline constexpr std::int32_t NearLimit = 4096;

// 1 (draw) or 0 (skip). Skips a triangle wholly left of x = 0, right of
// x = 2559, above y = 0 or below y = 1599; one wound anticlockwise on screen
// (negative cross product; a degenerate one passes); or one with any depth
// <= NearLimit. The cross product wraps in 32 bits as the show's does: only
// triangles reaching thousands of pixels off the canvas can be misjudged.
int IsFaceVisible(std::int32_t x0, std::int32_t y0, std::int32_t d0, std::int32_t x1, std::int32_t y1,
                  std::int32_t d1, std::int32_t x2, std::int32_t y2, std::int32_t d2);

// Appends to dst, in list order, each of the first count face indices of
// list whose triangle IsFaceVisible keeps; returns how many it wrote. A face
// whose indices fall outside faces or projected is skipped, and nothing is
// written past dst.
int CollectVisibleFaces(std::span<const std::int32_t> list, std::span<const std::int32_t> projected,
                        std::span<const std::int32_t> faces, std::span<std::int32_t> dst, int count);

}  // namespace render3d
