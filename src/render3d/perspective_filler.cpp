// Placeholder until the perspective filler lands.
#include "render3d/perspective_filler.h"

namespace render3d {

// RenderObject passes each of the three projected corners as x, y and depth, then each corner's u
// and v from the mesh record, for faces of kind 4.
void FillPerspectiveTriangle(display::Canvas&, TexturePage, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                             std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                             std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}

void DrawPerspectiveSpan(display::Canvas&, double, double, double, double, double, double, double, double, int,
                         TexturePage) {}

}  // namespace render3d
