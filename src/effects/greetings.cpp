#include "effects/greetings.h"

#include <algorithm>

#include "assets/asset_buffers.h"
#include "greeting_text.h"
#include "math/trig.h"

namespace effects {

std::array<std::uint8_t, GreetingLines * GreetingLineBytes> GreetingPixels{};
std::array<std::uint8_t, GreetingLines * GreetingLineBytes> GreetingMasks{};

namespace {

using display::CanvasHeight;
using display::CanvasWidth;
using math::AngleMask;
using math::SinTab;

static_assert(GreetingText.size() == GreetingLines * GreetingChars);

constexpr int LineWidth = GreetingChars * GlyphSize;
// The font strip: 32 glyphs side by side, 16 rows.
constexpr int FontRowBytes = 32 * GlyphSize;

// Font file values: opaque black, transparent, opaque white.
constexpr std::uint8_t FontBlack = 0;
constexpr std::uint8_t FontClear = 1;
constexpr std::uint8_t FontWhite = 2;

// Per line of a page: sideways and vertical wobble phases.
constexpr std::array<std::int32_t, GreetingLinesPerPage> SidePhase = {0, 1500, -1096, 404};
constexpr std::array<std::int32_t, GreetingLinesPerPage> LiftPhase = {0, 900, 1800, -1396};
constexpr std::int32_t FirstTopRow = 9;
constexpr std::int32_t LineSpacing = 20;

// Rewrites FontPixels in place and fills FontMask. Values other than the
// three the font uses stay as they are, opaque, in both planes.
void SplitFont() {
    for (int i = 0; i < assets::FontBytes; ++i) {
        switch (assets::FontPixels[i]) {
            case FontBlack: assets::FontMask[i] = 0; break;
            case FontClear:
                assets::FontPixels[i] = 0;
                assets::FontMask[i] = 0xff;
                break;
            case FontWhite:
                assets::FontPixels[i] = 15;
                assets::FontMask[i] = 0;
                break;
            default: break;
        }
    }
}

// Glyph by the character's low five bits: space 0, a..z 1..26.
void RenderLine(int e) {
    for (int r = 0; r < GlyphSize; ++r) {
        for (int x = 0; x < LineWidth; ++x) {
            const int glyph = GreetingText[GreetingChars * e + x / GlyphSize] & 31;
            const int s = FontRowBytes * r + GlyphSize * glyph + (x & (GlyphSize - 1));
            const int d = e * GreetingLineBytes + r * LineWidth + x;
            GreetingPixels[d] = assets::FontPixels[s];
            GreetingMasks[d] = assets::FontMask[s];
        }
    }
}

}  // namespace

void BuildGreetings() {
    SplitFont();
    for (int e = 0; e < GreetingLines; ++e) RenderLine(e);
}

void DrawGreetings(display::Canvas& canvas, std::int32_t t) {
    const std::int32_t q = (2 * t) / 5;
    // The bobs' bounce: 120 (below the canvas) to 0 and back every 5120 ms;
    // the page turns when a bounce ends, out of sight.
    const std::int32_t bounce = 120 - ((SinTab[q & 0x7ff] * 120) >> 16);
    const std::int32_t page = std::clamp(q >> 11, 0, GreetingPages - 1);
    for (int line = 0; line < GreetingLinesPerPage; ++line) {
        const std::int32_t dx = (SinTab[(5 * t + SidePhase[line]) & AngleMask] * 8) >> 16;
        const std::int32_t dy = (SinTab[(3 * t + LiftPhase[line]) & AngleMask] * 8) >> 16;
        const std::int32_t top = FirstTopRow + LineSpacing * line + bounce + dy;
        const int entry = GreetingLinesPerPage * page + line;
        const std::uint8_t* pixels = &GreetingPixels[entry * GreetingLineBytes];
        const std::uint8_t* masks = &GreetingMasks[entry * GreetingLineBytes];
        // Clip to the canvas: the same pixels as testing each one.
        const std::int32_t xBegin = std::max(0, -dx);
        const std::int32_t xEnd = std::min(LineWidth, CanvasWidth - dx);
        const std::int32_t rBegin = std::clamp(-top, 0, GlyphSize);
        const std::int32_t rEnd = std::clamp(CanvasHeight - top, 0, GlyphSize);
        for (std::int32_t r = rBegin; r < rEnd; ++r) {
            const std::int32_t rowStart = (top + r) * CanvasWidth + dx;
            for (std::int32_t x = xBegin; x < xEnd; ++x) {
                std::uint8_t& pixel = canvas[rowStart + x];
                pixel = static_cast<std::uint8_t>((pixel & masks[r * LineWidth + x]) | pixels[r * LineWidth + x]);
            }
        }
    }
}

}  // namespace effects
