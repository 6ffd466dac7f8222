// Placeholder until the integer fillers land.
#include "render3d/fillers.h"

namespace render3d {

void FillFlatTriangle(display::Canvas&, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                      std::int32_t, std::uint8_t) {}

void FillShadedTriangle(display::Canvas&, const display::ColourRamp&, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}

void FillAffineTriangle(display::Canvas&, TexturePage, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t, std::int32_t) {}

}  // namespace render3d
