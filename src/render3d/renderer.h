#pragma once
// Draws one Mesh into a canvas: rotate, project, cull, sort far to near, fill.

#include <array>
#include <cstdint>
#include <span>

#include "display/canvas.h"
#include "display/colour_ramps.h"
#include "math/fixed.h"
#include "render3d/mesh.h"

namespace render3d {

// The renderer's work arrays hold this many vertices; its depth sort orders
// at most SortCapacity (4096) faces.
inline constexpr int MaxMeshVertices = 5120;

// Rotated vertices and their projections (sx, sy, depth), overwritten by
// every RenderObject call. The dot objects use the same two arrays the same
// way, in frames of their own.
extern std::array<std::int32_t, 3 * MaxMeshVertices> TransformedVertices;
extern std::array<std::int32_t, 3 * MaxMeshVertices> ProjectedVertices;

// a, b, c: rotation angles (4096 a turn). pivot: subtracted before rotation.
// centreX, centreY: where the view axis lands, in 1/16 pixel; cameraZ: the
// camera's depth in object units. texture: the base of 256x256 pages, read
// by textured faces. ramp: intensity to colour, for the shaded modes.
// clear >= 0 fills the canvas with its low 8 bits first; negative draws over.
// mode: 1 flat shading from face normals, 2 smooth shading from vertex
// normals, any other value per face by its attribute word's low 4 bits
// (3 affine, 4 perspective-correct, 5 environment-mapped, others skipped).
// A record whose counts overrun it or the work arrays is not drawn; a face
// whose texture page lies past the end of texture is skipped.
void RenderObject(display::Canvas& canvas, int a, int b, int c, math::Fixed pivotX, math::Fixed pivotY,
                  math::Fixed pivotZ, std::int32_t centreX, std::int32_t centreY, math::Fixed cameraZ, const Mesh& mesh,
                  std::span<const std::uint8_t> texture, const display::ColourRamp& ramp, std::int32_t clear, int mode);

}  // namespace render3d
