// Placeholder until the bobs land.
#include "effects/bobs.h"

namespace effects {

void DrawBobs(display::Canvas&, std::int32_t, int) {}

}  // namespace effects
