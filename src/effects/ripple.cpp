// Placeholder until the ripple lands.
#include "effects/ripple.h"

namespace effects {

void BuildRippleTables() {}
void DrawRippleTexture(display::Canvas& canvas, std::int32_t, int) { canvas.fill(0); }
void FlickerEvenColumns(display::Canvas&, std::int32_t, std::int32_t) {}

}  // namespace effects
