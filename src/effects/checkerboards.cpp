// Placeholder until the checkerboards land.
#include "effects/checkerboards.h"

namespace effects {

void DrawCheckerPlanes(display::Canvas& canvas, std::int32_t) { canvas.fill(0); }
void DrawRotozoomChecker(display::Canvas& canvas, std::int32_t) { canvas.fill(0); }
void DrawWarpedChecker(display::Canvas& canvas, std::int32_t) { canvas.fill(0); }
void DrawScrollingChecker(display::Canvas& canvas, std::int32_t) { canvas.fill(0); }

}  // namespace effects
