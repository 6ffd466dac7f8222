/*
 * Fills the shared reveal masks. Wipes compare each cell's reveal order with a progress value
 * scaled from the scene clock. The plasma sums four sines per cell, and the key-colour pass
 * derives a mask from the canvas's high bits before clearing them.
 */
#include "display/masks.h"

#include <algorithm>

#include "math/trig.h"

namespace display {

RevealMask TransitionMask{};
RevealMask ShapeMask{};

void FillWipeMask(RevealMask& mask, const RevealOrder& order, std::int32_t speed, std::int32_t offset,
                  WipeDirection direction, std::int32_t t) {
    // With speed 1 and t 4096, Appear shows only cells whose order is below 4096.
    const std::int32_t progress = speed * std::clamp(t, 0, WipeClockLimit);
    if (direction == WipeDirection::Vanish) {
        for (int i = 0; i < CellCount; ++i) mask[i] = order[i] - progress + offset >= 0 ? 1 : 0;
    } else {
        for (int i = 0; i < CellCount; ++i) mask[i] = order[i] - progress < 0 ? 1 : 0;
    }
}

void FillMaskOnes(RevealMask& mask) { mask.fill(1); }

void PlasmaMask(RevealMask& mask, std::int32_t t) {
    using math::AngleMask;
    using math::SinTab;
    t = std::clamp(t, 0, PlasmaClockLimit);
    const std::int32_t offset = 24 * t - 196608;
    for (int y = 0; y < ScreenRows; ++y) {
        // The row terms do not change along the row.
        const std::int32_t rowSines = SinTab[(t + 87 * y) & AngleMask] + SinTab[(103 * y - t / 2) & AngleMask];
        for (int x = 0; x < ScreenColumns; ++x) {
            // No partial sum can wrap, so grouping the row terms first changes nothing.
            const std::int32_t v = SinTab[(107 * x - t / 3) & AngleMask] + SinTab[(85 * x + 2 * t) & AngleMask] +
                                   rowSines + offset;
            // The shift is arithmetic, so a negative sum clamps to 0.
            const std::int32_t m = std::clamp(v >> 16, 0, 255);
            mask[y * ScreenColumns + x] = static_cast<std::uint8_t>(m);
        }
    }
}

void KeyColourMask(RevealMask& mask, Canvas& canvas) {
    for (int row = 0; row < ScreenRows; ++row) {
        for (int column = 0; column < ScreenColumns; ++column) {
            // Each cell covers a 2x2 block of canvas pixels, starting at even coordinates.
            const int top = 2 * row * CanvasWidth + 2 * column;
            const int bottom = top + CanvasWidth;
            const int m = canvas[top] | canvas[top + 1] | canvas[bottom] | canvas[bottom + 1];
            mask[row * ScreenColumns + column] = static_cast<std::uint8_t>(m >= 16 ? m : 0);
        }
    }
    // Done after the loops, which still need the unstripped key bits.
    for (std::uint8_t& pixel : canvas) pixel &= 0x0f;
}

}  // namespace display
