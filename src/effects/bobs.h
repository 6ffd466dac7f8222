#pragma once
// A swarm of 256 ball sprites composited over the canvas.

#include <array>
#include <cstdint>

#include "display/canvas.h"

namespace effects {

inline constexpr int BobSize = 8;
inline constexpr int BobCount = 256;

// An 8x8 sprite as row-major bytes. A canvas pixel under sprite pixel k
// becomes (pixel AND mask[k]) OR pattern[k].
using BobImage = std::array<std::uint8_t, BobSize * BobSize>;

// A green ball with a white highlight and light-green glints, on black.
inline constexpr BobImage BobPattern = {
    0, 0, 0,  0,  0,  0,  0, 0,  //
    0, 0, 0,  2,  2,  0,  0, 0,  //
    0, 0, 15, 15, 2,  2,  0, 0,  //
    0, 2, 15, 15, 2,  2,  2, 0,  //
    0, 2, 2,  2,  2,  10, 2, 0,  //
    0, 0, 2,  2,  10, 2,  0, 0,  //
    0, 0, 0,  2,  2,  0,  0, 0,  //
    0, 0, 0,  0,  0,  0,  0, 0,  //
};

// 0xff keeps the background: only the four rounded-off corners. The dot
// objects draw with this mask too.
inline constexpr BobImage BobMask = {
    0xff, 0xff, 0, 0, 0, 0, 0xff, 0xff,  //
    0xff, 0,    0, 0, 0, 0, 0,    0xff,  //
    0,    0,    0, 0, 0, 0, 0,    0,     //
    0,    0,    0, 0, 0, 0, 0,    0,     //
    0,    0,    0, 0, 0, 0, 0,    0,     //
    0,    0,    0, 0, 0, 0, 0,    0,     //
    0xff, 0,    0, 0, 0, 0, 0,    0xff,  //
    0xff, 0xff, 0, 0, 0, 0, 0xff, 0xff,  //
};

// Composites one sprite with its top-left pixel at (x, y); pixels off the
// canvas are skipped one by one.
void DrawSprite(display::Canvas& canvas, std::int32_t x, std::int32_t y, const BobImage& pattern,
                const BobImage& mask);
struct BobPlace {
    std::int32_t x, y;
};
// Top-left pixel of bob n (0..255) at scene clock t in path set set.
BobPlace BobPosition(std::int32_t t, int set, std::int32_t n);
// t is the scene clock; set selects one of four path sets (0..3); any other
// set stacks every bob at the left edge.
void DrawBobs(display::Canvas& canvas, std::int32_t t, int set);

}  // namespace effects
