#include "effects/checkerboards.h"

#include "math/fixed.h"
#include "math/trig.h"

// All arithmetic here is 32-bit and wraps (-fwrapv): the tick count times
// ten, the rotation frame's running sums and the pans all rely on it.

namespace effects {

std::array<std::int32_t, display::CanvasBytes> PlaneDepth{};

namespace {

using display::CanvasHeight;
using display::CanvasWidth;
using math::CosTab;
using math::FixMul;
using math::SinTab;

constexpr int CentreX = 80;
constexpr int CentreY = 50;

constexpr std::array<std::uint8_t, 16> PlaneRamp = {1, 1, 1, 9, 9, 9, 3, 3, 3, 11, 11, 11, 15, 15, 15, 15};
constexpr std::array<std::uint8_t, 2> RotozoomPair = {12, 4};
constexpr std::array<std::uint8_t, 2> WarpedPair = {13, 1};
constexpr std::array<std::uint8_t, 2> ScrollerPair = {7, 5};

// The depth every plane must beat; also plane 0's z at phase 0.
constexpr std::int32_t FarDepth = 0x4200;

// Board coordinates of a pixel: U = u0 + a(x - 80) + b(y - 50),
// V = v0 + b(x - 80) + d(y - 50). Each row starts at x = 0 and adds a and b
// per pixel; written as row start plus a * x, which in wrapping arithmetic
// is the same sum bit for bit and lets the compiler do several pixels at once.
struct RotationFrame {
    std::int32_t a, b, d, u0, v0;
};

// d is the product of the negated sine, which can differ from -a by one.
RotationFrame MakeFrame(std::int32_t angle, math::Fixed scale, std::int32_t u0, std::int32_t v0) {
    const std::int32_t sine = SinTab[angle & math::AngleMask];
    const std::int32_t cosine = CosTab[angle & math::AngleMask];
    return {FixMul(sine, scale), FixMul(cosine, scale), FixMul(-sine, scale), u0, v0};
}

// U and V at pixel (0, y).
std::int32_t RowU(const RotationFrame& f, int y) { return f.u0 - CentreX * f.a + f.b * (y - CentreY); }
std::int32_t RowV(const RotationFrame& f, int y) { return f.v0 - CentreX * f.b + f.d * (y - CentreY); }

// Calls pixel(index, u, v) for every canvas pixel in row-major order.
template <typename PixelFn>
void WalkFrame(const RotationFrame& f, PixelFn pixel) {
    for (int y = 0; y < CanvasHeight; ++y) {
        const std::int32_t rowU = RowU(f, y);
        const std::int32_t rowV = RowV(f, y);
        const int rowStart = y * CanvasWidth;
        for (int x = 0; x < CanvasWidth; ++x) pixel(rowStart + x, rowU + f.a * x, rowV + f.b * x);
    }
}

// The pan shared by the rotozoom and the warped board.
std::int32_t PanU(std::int32_t t) { return 256 * (SinTab[(t / 5) & math::AngleMask] + 4096); }
std::int32_t PanV(std::int32_t t) { return 256 * (SinTab[(t / 3) & math::AngleMask] + 4096); }

}  // namespace

void DrawCheckerPlanes(display::Canvas& canvas, std::int32_t t) {
    PlaneDepth.fill(FarDepth);
    canvas.fill(0);
    const std::int32_t phase = 10 * t;
    // Plane 0's z alone is not wrapped into 0..0x3fff: at phase 0 it equals
    // FarDepth and the plane draws nothing.
    const std::int32_t depths[4] = {
        FarDepth - (phase & 0x3fff),
        (12800 - phase) & 0x3fff,
        (8704 - phase) & 0x3fff,
        (4608 - phase) & 0x3fff,
    };
    for (int k = 0; k < 4; ++k) {
        const std::int32_t z = depths[k];
        const std::uint8_t colour = PlaneRamp[((phase + 4096 * k) >> 10) & 15];
        const RotationFrame frame = MakeFrame(t + 256 * k, z, 0x10000, 0x10000);
        for (int y = 0; y < CanvasHeight; ++y) {
            const std::int32_t rowU = RowU(frame, y);
            const std::int32_t rowV = RowV(frame, y);
            std::uint8_t* __restrict out = canvas.data() + y * CanvasWidth;
            std::int32_t* __restrict depth = PlaneDepth.data() + y * CanvasWidth;
            for (int x = 0; x < CanvasWidth; ++x) {
                const std::int32_t u = rowU + frame.a * x;
                const std::int32_t v = rowV + frame.b * x;
                // Select, not branch: the checker bit flips too often to predict.
                const bool covers = ((((u >> 17) ^ (v >> 17)) & 1) != 0) & (z < depth[x]);
                out[x] = covers ? colour : out[x];
                depth[x] = covers ? z : depth[x];
            }
        }
    }
}

void DrawRotozoomChecker(display::Canvas& canvas, std::int32_t t) {
    const math::Fixed scale = 2 * SinTab[(t / 3 + 512) & math::AngleMask] + 0x21000;
    const RotationFrame frame = MakeFrame(t / 2, scale, PanU(t), PanV(t));
    WalkFrame(frame, [&](int i, std::int32_t u, std::int32_t v) {
        canvas[i] = RotozoomPair[((u >> 21) ^ (v >> 21)) & 1];
    });
}

void DrawWarpedChecker(display::Canvas& canvas, std::int32_t t) {
    const RotationFrame frame = MakeFrame(t / 2, math::FixedOne, PanU(t), PanV(t));
    WalkFrame(frame, [&](int i, std::int32_t x, std::int32_t y) {
        // Each coordinate is bent by sines of the other, unbent one.
        const std::int32_t wx =
            x + 8 * (SinTab[(y / 680 - 7 * t) & math::AngleMask] + SinTab[(y / 950 + 4 * t) & math::AngleMask]);
        const std::int32_t wy =
            y + 8 * (SinTab[(x / 770 + 5 * t) & math::AngleMask] + SinTab[(x / 890 - 6 * t) & math::AngleMask]);
        canvas[i] = WarpedPair[((wx >> 21) ^ (wy >> 21)) & 1];
    });
}

void DrawScrollingChecker(display::Canvas& canvas, std::int32_t t) {
    const std::int32_t top = -(t / 32);
    int i = 0;
    for (int y = 0; y < CanvasHeight; ++y) {
        const std::int32_t row = top + y;
        for (int x = 0; x < CanvasWidth; ++x, ++i) canvas[i] = ScrollerPair[((row ^ x) >> 4) & 1];
    }
}

}  // namespace effects
