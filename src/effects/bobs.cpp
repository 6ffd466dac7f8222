#include "effects/bobs.h"

#include <algorithm>

#include "math/trig.h"

namespace effects {

namespace {

using math::AngleMask;
using math::SinTab;

// The four angles of bob n: angle = timeRate * t + bobRate * n for X1, X2,
// Y1, Y2 in turn.
struct PathSet {
    std::array<std::int32_t, 4> timeRate;
    std::array<std::int32_t, 4> bobRate;
};

constexpr std::array<PathSet, 4> PathSets = {{
    {{4, 3, 5, 2}, {47, 35, 57, 71}},
    {{6, 5, 4, 3}, {64, 35, 61, 25}},
    {{3, 7, 4, 2}, {51, 35, 37, 41}},
    {{7, 3, 6, 5}, {45, 37, 67, 51}},
}};

static_assert(BobPattern[2 * BobSize + 2] == 15 && BobMask[0] == 0xff && BobMask[2 * BobSize] == 0);

// Sum of two sines times 30, arithmetic shift: -60..60.
std::int32_t Swing(std::int32_t angle1, std::int32_t angle2) {
    return ((SinTab[angle1 & AngleMask] + SinTab[angle2 & AngleMask]) * 30) >> 16;
}

}  // namespace

void DrawSprite(display::Canvas& canvas, std::int32_t x, std::int32_t y, const BobImage& pattern,
                const BobImage& mask) {
    // Clip the sprite's rows and columns to the canvas; the same pixels as
    // testing each one.
    const std::int32_t kBegin = std::clamp(-x, 0, BobSize);
    const std::int32_t kEnd = std::clamp(display::CanvasWidth - x, 0, BobSize);
    const std::int32_t rBegin = std::clamp(-y, 0, BobSize);
    const std::int32_t rEnd = std::clamp(display::CanvasHeight - y, 0, BobSize);
    for (std::int32_t r = rBegin; r < rEnd; ++r) {
        const std::int32_t rowStart = (y + r) * display::CanvasWidth + x;
        for (std::int32_t k = kBegin; k < kEnd; ++k) {
            std::uint8_t& pixel = canvas[rowStart + k];
            pixel = static_cast<std::uint8_t>((pixel & mask[r * BobSize + k]) | pattern[r * BobSize + k]);
        }
    }
}

BobPlace BobPosition(std::int32_t t, int set, std::int32_t n) {
    // Only the non-negative half of the sine: 120 (below the canvas) to 0
    // and back every 5120 ms.
    const std::int32_t bounce = 120 - ((SinTab[((2 * t) / 5) & 0x7ff] * 120) >> 16);
    if (set < 0 || set >= static_cast<int>(PathSets.size())) return {0, bounce};
    const PathSet& p = PathSets[set];
    return {Swing(p.timeRate[0] * t + p.bobRate[0] * n, p.timeRate[1] * t + p.bobRate[1] * n) + 80,
            Swing(p.timeRate[2] * t + p.bobRate[2] * n, p.timeRate[3] * t + p.bobRate[3] * n) + 50 + bounce};
}

void DrawBobs(display::Canvas& canvas, std::int32_t t, int set) {
    // Later bobs cover earlier ones.
    for (std::int32_t n = 0; n < BobCount; ++n) {
        const BobPlace place = BobPosition(t, set, n);
        DrawSprite(canvas, place.x, place.y, BobPattern, BobMask);
    }
}

}  // namespace effects
