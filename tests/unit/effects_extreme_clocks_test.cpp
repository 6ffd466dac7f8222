#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "display/canvas.h"
#include "effects/bobs.h"
#include "effects/checkerboards.h"
#include "effects/greetings.h"
#include "effects/ripple.h"
#include "effects/scrolls.h"
#include "math/trig.h"

namespace {

// Clocks whose multiples wrap (a tick count after weeks, a scene clock gone
// negative) must still index only inside the tables and sheets; the
// sanitizer build turns any stray read or write here into a failure.
TEST(EffectsAtExtremeClocks, StayInsideTheirTables) {
    math::BuildTrigTables();
    effects::BuildRippleTables();
    display::Canvas canvas{};
    for (std::int32_t t : {INT32_MIN, INT32_MIN + 1, -1234567, -1, 0, 1, 30719, 30720, 1234567, INT32_MAX - 1,
                           INT32_MAX}) {
        effects::DrawCheckerPlanes(canvas, t);
        effects::DrawRotozoomChecker(canvas, t);
        effects::DrawWarpedChecker(canvas, t);
        effects::DrawScrollingChecker(canvas, t);
        for (int variant = 1; variant <= 4; ++variant) effects::DrawRippleTexture(canvas, t, variant);
        for (std::uint8_t v : canvas) ASSERT_LT(v, 16) << "t=" << t;
        effects::FlickerEvenColumns(canvas, t, 40);
        for (int set = 0; set <= 4; ++set) effects::DrawBobs(canvas, t, set);
        effects::DrawGreetings(canvas, t);
        effects::DrawTallScroll(t);
        effects::DrawWideScroll(t);
    }
}

}  // namespace
