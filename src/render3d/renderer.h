#pragma once
// Draws one Mesh into a canvas: rotate, project, cull, sort far to near, fill.

#include <cstdint>
#include <span>

#include "display/canvas.h"
#include "display/colour_ramps.h"
#include "math/fixed.h"
#include "render3d/mesh.h"

namespace render3d {

// a, b, c: rotation angles (4096 a turn). pivot: subtracted before rotation.
// centreX, centreY: where the view axis lands, in 1/16 pixel; cameraZ: the
// camera's depth in object units. texture: the base of 256x256 pages, read
// by textured faces. ramp: intensity to colour, for the shaded modes.
// clear >= 0 fills the canvas with its low 8 bits first; negative draws over.
// mode: the render mode (2 smooth shading, 5 per-face material, ...).
void RenderObject(display::Canvas& canvas, int a, int b, int c, math::Fixed pivotX, math::Fixed pivotY,
                  math::Fixed pivotZ, std::int32_t centreX, std::int32_t centreY, math::Fixed cameraZ,
                  const Mesh& mesh, std::span<const std::uint8_t> texture, const display::ColourRamp& ramp,
                  std::int32_t clear, int mode);

}  // namespace render3d
