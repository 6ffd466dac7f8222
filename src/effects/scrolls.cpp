// Placeholder until the scrolls land.
#include "effects/scrolls.h"

#include <algorithm>

#include "display/scratch.h"

namespace effects {

void BuildScrollSheets() {}
void DrawTallScroll(std::int32_t) { std::ranges::fill(display::ScratchScreen(), 0); }
void DrawWideScroll(std::int32_t) { std::ranges::fill(display::ScratchScreen(), 0); }

}  // namespace effects
