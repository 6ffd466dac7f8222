/*
 * Tests the ripple effect. BuildRippleTables fills a height table and per-position offset tables,
 * RippleDX and RippleDY. DrawRippleTexture gives each pixel those offsets plus a clock-driven
 * slide, samples the 256x256 CloudTexture with both coordinates wrapped to 0..255, and colours the
 * texel through the variant's ramp. FlickerEvenColumns blanks even columns during alternate
 * periods of the clock. The tables are built once per suite, and the texture is refilled before
 * each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "assets/asset_buffers.h"
#include "display/colour_ramps.h"
#include "effects/ripple.h"
#include "math/trig.h"

namespace {

using display::Canvas;
using effects::RippleColumns;

class Ripple : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        math::BuildTrigTables();
        effects::BuildRippleTables();
    }
    // A texture whose neighbouring texels differ, intensities 0..15.
    void SetUp() override {
        // (i*7 + i/256) & 15 stays in 0..15, a valid ramp index, and the i/256 term shifts each
        // texture row; for example, texel (1, 0) is 7 and texel (0, 1) is 1.
        for (int i = 0; i < assets::CloudTextureBytes; ++i) assets::CloudTexture[i] = (i * 7 + i / 256) & 15;
    }
};

TEST_F(Ripple, TableValues) {
    struct Case { const char* what; std::int32_t got, want; };
    const Case cases[] = {
        {"height beside the centre", effects::RippleHeight[100 * effects::RippleGridColumns + 160], 65190},
        {"height on the other side", effects::RippleHeight[100 * effects::RippleGridColumns + 161], 65190},
        {"DX at the centre, equal heights", effects::RippleDX[100 * RippleColumns + 160], 0},
        {"DY at the centre", effects::RippleDY[100 * RippleColumns + 160], 0},
        {"DX at (80, 50)", effects::RippleDX[50 * RippleColumns + 80], 31},
        {"DY at (80, 50)", effects::RippleDY[50 * RippleColumns + 80], 19},
        {"DX at the corner", effects::RippleDX[0], 13},
        {"DY at the corner", effects::RippleDY[0], 8},
        {"DX on the centre row", effects::RippleDX[100 * RippleColumns + 100], 20},
        {"DY on the centre row", effects::RippleDY[100 * RippleColumns + 100], 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST_F(Ripple, PixelValues) {
    auto texel = [](int u, int v) { return assets::CloudTexture[256 * v + u]; };
    // Variant 1 at t = 6144: the window at its left extreme (sx = -80,
    // sy = 0, so table entry 16000 for pixel (0, 0)) and the texture slid
    // by du = SinTab[512] >> 8 = 181, dv = 0.
    const int du = math::SinTab[512] >> 8;
    struct Case { const char* why; std::int32_t t; int variant, x, y; int colour; };
    const Case cases[] = {
        {"t=0: pixel (0,0) through offsets (31, 19)", 0, 1, 0, 0, display::RedRamp[texel(31, 19)]},
        {"t=0: offset -5 at x=2 wraps u to 253", 0, 1, 2, 18, display::RedRamp[texel(253, 16)]},
        {"leftmost window", 6144, 1, 0, 0,
         display::RedRamp[texel((du + effects::RippleDX[16000]) & 255, effects::RippleDY[16000] & 255)]},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        canvas.fill(0xee);
        effects::DrawRippleTexture(canvas, c.t, c.variant);
        EXPECT_EQ(int{canvas[c.y * display::CanvasWidth + c.x]}, c.colour) << c.why;
    }
}

// Each variant draws through its own ramp; a variant out of range is taken
// as the nearest one rather than reading past the variant table.
TEST_F(Ripple, VariantsUseTheirRamps) {
    struct Case { int variant; const display::ColourRamp& ramp; };
    // Variant 0 is drawn like variant 1 and variant 9 like variant 4, so out-of-range variants are
    // clamped.
    const Case cases[] = {
        {1, display::RedRamp},  {2, display::MagentaRamp}, {3, display::GreenRamp},
        {4, display::BlueRamp}, {0, display::RedRamp},     {9, display::BlueRamp},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        effects::DrawRippleTexture(canvas, 1234, c.variant);
        // Every pixel must be an entry of the variant's ramp, and because the texture holds
        // intensity 15, the ramp's brightest entry must appear somewhere.
        for (std::uint8_t v : canvas) ASSERT_NE(std::ranges::find(c.ramp, v), c.ramp.end()) << c.variant;
        EXPECT_NE(std::ranges::find(canvas, c.ramp[15]), canvas.end()) << c.variant;
    }
}

TEST_F(Ripple, FlickerBlanksEvenColumnsOnEvenPeriods) {
    struct Case { std::int32_t t, period; bool blanked; const char* why; };
    // k is t / period with truncation, and even k blanks; -1/40 is 0 and so blanks, while -40/40
    // is -1 and does not; period 0 leaves the canvas alone, with no division.
    const Case cases[] = {
        {0, 40, true, "k = 0"},
        {39, 40, true, "still k = 0"},
        {40, 40, false, "k = 1 shows again"},
        {-1, 40, true, "truncation gives k = 0"},
        {-40, 40, false, "k = -1 is odd"},
        {20, 20, false, "period 20: k = 1"},
        {40, 20, true, "period 20: k = 2"},
        {0, 0, false, "no period: left alone"},
    };
    for (const Case& c : cases) {
        Canvas canvas;
        canvas.fill(9);
        effects::FlickerEvenColumns(canvas, c.t, c.period);
        // Index 15998 is row 99, column 158, an even column like index 0; indices 1 and 15999 are
        // odd columns and must keep their 9.
        EXPECT_EQ(canvas[0], c.blanked ? 0 : 9) << c.why;
        EXPECT_EQ(canvas[15998], c.blanked ? 0 : 9) << c.why;
        EXPECT_EQ(canvas[1], 9) << c.why;
        EXPECT_EQ(canvas[15999], 9) << c.why;
    }
}

}  // namespace
