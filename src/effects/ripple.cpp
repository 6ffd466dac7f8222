#include "effects/ripple.h"

#include <algorithm>
#include <cmath>

#include "assets/asset_buffers.h"
#include "display/colour_ramps.h"
#include "math/trig.h"

namespace effects {

std::array<std::int32_t, RippleGridColumns * RippleGridRows> RippleHeight{};
std::array<std::int32_t, RippleEntries> RippleDX{};
std::array<std::int32_t, RippleEntries> RippleDY{};

namespace {

using display::CanvasHeight;
using display::CanvasWidth;
using math::AngleMask;
using math::SinTab;

// Where the ripple centre sits in the grid: halfway between grid points.
constexpr double GridCentreX = 160.5;
constexpr double GridCentreY = 100.5;
// Angle steps per grid unit of distance: one period every 4096 / 96 units.
constexpr double AnglePerUnit = 96.0;

// Each variant: its ramp and its ripple centre's path, both angles taken
// from the scene clock.
struct Variant {
    const display::ColourRamp* ramp;
    std::int32_t (*angleX)(std::int32_t t);
    std::int32_t (*angleY)(std::int32_t t);
};

constexpr std::array<Variant, 4> Variants = {{
    {&display::RedRamp, [](std::int32_t t) { return t / 2; }, [](std::int32_t t) { return (2 * t) / 3; }},
    {&display::MagentaRamp, [](std::int32_t t) { return (3 * t + 1200) / 2; }, [](std::int32_t t) { return t + 300; }},
    {&display::GreenRamp, [](std::int32_t t) { return (t + 1000) / 2; },
     [](std::int32_t t) { return (2 * t + 2400) / 3; }},
    {&display::BlueRamp, [](std::int32_t t) { return (3 * t + 5100) / 2; }, [](std::int32_t t) { return t - 1196; }},
}};

}  // namespace

void BuildRippleTables() {
    for (int r = 0; r < RippleGridRows; ++r) {
        for (int k = 0; k < RippleGridColumns; ++k) {
            const double dx = k - GridCentreX;
            const double dy = r - GridCentreY;
            const double d = std::sqrt(dx * dx + dy * dy);
            const auto angle = static_cast<std::int32_t>(AnglePerUnit * d);
            RippleHeight[r * RippleGridColumns + k] = math::CosTab[angle & AngleMask];
        }
    }
    // Forward differences scaled by 1/256: (diff << 8) >> 16 in 32 bits.
    for (int y = 0; y < RippleRows; ++y) {
        for (int x = 0; x < RippleColumns; ++x) {
            const std::int32_t* h = &RippleHeight[y * RippleGridColumns + x];
            RippleDX[y * RippleColumns + x] = ((h[1] - h[0]) << 8) >> 16;
            RippleDY[y * RippleColumns + x] = ((h[RippleGridColumns] - h[0]) << 8) >> 16;
        }
    }
}

void DrawRippleTexture(display::Canvas& canvas, std::int32_t t, int variant) {
    const Variant& v = Variants[std::clamp(variant, 1, 4) - 1];
    const display::ColourRamp& ramp = *v.ramp;
    // sx in -80..80 and sy in -50..50 keep the 160x100 window inside the
    // 320x200 tables: it starts at row 50 + sy, column 80 + sx.
    const std::int32_t sx = (SinTab[v.angleX(t) & AngleMask] * 80) >> 16;
    const std::int32_t sy = (SinTab[v.angleY(t) & AngleMask] * 50) >> 16;
    const std::int32_t base = RippleColumns * sy + sx + (50 * RippleColumns + 80);
    const std::int32_t du = SinTab[((3 * t) / 4) & AngleMask] >> 8;
    const std::int32_t dv = SinTab[t & AngleMask] >> 8;
    const std::uint8_t* texture = assets::CloudTexture.data();
    for (int y = 0; y < CanvasHeight; ++y) {
        const std::int32_t* dxRow = &RippleDX[base + RippleColumns * y];
        const std::int32_t* dyRow = &RippleDY[base + RippleColumns * y];
        std::uint8_t* out = &canvas[y * CanvasWidth];
        for (int x = 0; x < CanvasWidth; ++x) {
            const std::int32_t u = (du + dxRow[x] + x) & 255;
            const std::int32_t w = (dv + dyRow[x] + y) & 255;
            // The texture holds intensities 0..15 after its remap; the mask
            // only guards the ramp should it ever hold more.
            out[x] = ramp[texture[256 * w + u] & 15];
        }
    }
}

void FlickerEvenColumns(display::Canvas& canvas, std::int32_t t, std::int32_t period) {
    if (period < 1) return;
    if (((t / period) & 1) != 0) return;
    for (int i = 0; i < display::CanvasBytes; i += 2) canvas[i] = 0;
}

}  // namespace effects
