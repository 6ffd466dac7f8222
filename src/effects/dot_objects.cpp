// Placeholder until the dot objects land.
#include "effects/dot_objects.h"

namespace effects {

std::array<PointCloud, CloudCount> PointClouds{};
const std::array<std::uint8_t, 64> DotPattern{};
const std::array<std::uint8_t, 64> DotMask{};

void BuildPointClouds() {}
void DrawDotObjects(display::Canvas&, std::int32_t, int) {}

}  // namespace effects
