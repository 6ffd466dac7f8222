// Placeholder until the dot objects land.
#include "effects/dot_objects.h"

namespace effects {

void BuildPointClouds() {}
void DrawDotObjects(display::Canvas&, std::int32_t, int) {}

}  // namespace effects
