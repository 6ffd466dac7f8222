#pragma once
// The colour shown for a horizontal pixel pair: BlendTable[R * 16 + L] for
// left pixel L and right pixel R. Roughly: black beside a colour darkens it,
// white beside a colour lightens it, anything else shows the left pixel, but
// the table itself is what the show's pictures were tuned against.

#include <array>
#include <cstdint>

namespace display {

// clang-format off
inline constexpr std::array<std::uint8_t, 256> BlendTable = {
//  L: 0  1   2   3   4   5   6   7  8   9  10  11  12  13  14  15
       0, 0,  0,  0,  0,  0,  0,  8, 0,  1,  2,  3,  4,  5,  6,  7,   // R = 0
       0, 1,  2,  3,  4,  5,  6,  7, 8,  9, 10, 11, 12, 13, 14,  9,   // R = 1
       0, 1,  2,  3,  4,  5,  6,  7, 8,  9, 10, 11, 12, 13, 14, 10,   // R = 2
       0, 1,  2,  3,  4,  5,  6,  7, 8,  9, 10, 11, 12, 13, 14, 11,   // R = 3
       0, 1,  2,  3,  4,  5,  6,  7, 8,  9, 10, 11, 12, 13, 14, 12,   // R = 4
       0, 1,  2,  3,  4,  5,  6,  7, 8,  9, 10, 11, 12, 13, 14, 13,   // R = 5
       0, 1,  2,  3,  4,  5,  6,  7, 8,  9, 10, 11, 12, 13, 14, 14,   // R = 6
       8, 1,  2,  3,  4,  5,  6,  7, 7,  9, 10, 11, 12, 13, 14,  7,   // R = 7
       0, 1,  2,  3,  4,  5,  6,  7, 8,  9, 10, 11, 12, 13, 14,  7,   // R = 8
       1, 1,  2,  3,  4,  5,  6,  7, 8,  9, 10, 11, 12, 13, 14,  3,   // R = 9
       2, 1,  2,  3,  4,  5,  6,  7, 8,  9, 10, 11, 12, 13, 14, 11,   // R = 10
       3, 1,  2,  3,  4,  5,  6,  7, 8,  9, 10, 11, 12, 13, 14, 15,   // R = 11
       4, 1,  2,  3,  4,  5,  6,  7, 8,  9, 10, 11, 12, 13, 14, 14,   // R = 12
       5, 1,  2,  3,  4,  5,  6,  7, 8,  9, 10, 11, 12, 13, 14, 15,   // R = 13
       6, 1,  2,  3,  4,  5,  6,  7, 8,  9, 10, 11, 12, 13, 14, 15,   // R = 14
       7, 9, 10, 11, 12, 13, 14,  7, 7,  3, 11, 15, 14, 15, 15, 15,   // R = 15
};
// clang-format on

static_assert(BlendTable[8 * 16 + 7] == 7 && BlendTable[7 * 16 + 8] == 7, "8 beside 7 shows 7");
static_assert(BlendTable[15 * 16 + 0] == 7 && BlendTable[0 * 16 + 15] == 7, "black beside white is grey");

}  // namespace display
