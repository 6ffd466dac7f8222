#pragma once
// Object space to screen: one shared rotation matrix built from three
// angles, points rotated about a pivot, then a perspective divide that lands
// them on the canvas in 1/16 pixel.
//
// A point array is consecutive (x, y, z) int32 triples: point i is elements
// 3i, 3i + 1, 3i + 2. Object space is Fixed (x right, y up, z away); screen
// space is 1/16 pixel, the canvas spanning [0, 2560) x [0, 1600), y down.

#include <array>
#include <cstdint>
#include <span>

#include "math/fixed.h"

namespace render3d {

// Row-major m0..m8; written only by BuildRotation, read by TransformPoints.
extern std::array<math::Fixed, 9> RotationMatrix;

// Fills RotationMatrix from angles a, b, c (4096 a turn, each masked with
// 0xFFF): the transpose of Rz(c) Ry(b) Rx(a), with the table values halved
// first and the low bits dropped exactly as the integer shifts drop them.
void BuildRotation(int a, int b, int c);

// dst point i = RotationMatrix x (src point i - pivot), FixMul per term,
// wrapping. Does nothing for count <= 0; never reads or writes past either
// span (count is cut to the points both hold). src and dst must not overlap.
void TransformPoints(std::span<const std::int32_t> src, std::span<std::int32_t> dst, math::Fixed pivotX,
                     math::Fixed pivotY, math::Fixed pivotZ, int count);

// dst point i = (sx, sy, depth) of src point i: depth = z - cameraZ,
// r = FixDiv(1.0, depth or 1 if 0), sx = centreX + FixMul(x >> 4, r),
// sy = centreY + FixMul((-y) >> 4, r). centreX/centreY in 1/16 pixel.
// count <= 0 does nothing; count is cut to the points both spans hold.
void ProjectPoints(std::span<const std::int32_t> src, std::span<std::int32_t> dst, int count,
                   std::int32_t centreX, std::int32_t centreY, math::Fixed cameraZ);

}  // namespace render3d
