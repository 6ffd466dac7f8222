#include "display/reveal_orders.h"

#include <array>
#include <cstdint>

namespace display {

RevealOrder RevealSpiral{};
RevealOrder RevealDiagonal{};
RevealOrder RevealTrail{};
RevealOrder RevealChecker{};
RevealOrder RevealColumns{};
RevealOrder RevealScatter{};

namespace {

inline constexpr int BlockSize = 10;
inline constexpr int BlockColumns = ScreenColumns / BlockSize;  // 8
inline constexpr int BlockRows = ScreenRows / BlockSize;        // 5
inline constexpr int BlockCount = BlockColumns * BlockRows;

// Distance of a cell to its block's nearest edge: the outer ring comes first
// in every wipe, the four centre cells last.
constexpr std::array<std::int32_t, BlockSize * BlockSize> MakeRevealRings() {
    std::array<std::int32_t, BlockSize * BlockSize> rings{};
    for (int b = 0; b < BlockSize; ++b) {
        for (int a = 0; a < BlockSize; ++a) {
            int d = a;
            if (BlockSize - 1 - a < d) d = BlockSize - 1 - a;
            if (b < d) d = b;
            if (BlockSize - 1 - b < d) d = BlockSize - 1 - b;
            rings[b * BlockSize + a] = d;
        }
    }
    return rings;
}

inline constexpr auto RevealRings = MakeRevealRings();
static_assert(RevealRings[0] == 0 && RevealRings[44] == 4 && RevealRings[55] == 4 && RevealRings[99] == 0);
static_assert(RevealRings[50] == 0 && RevealRings[53] == 3 && RevealRings[56] == 3, "middle row 0 1 2 3 4 4 3 2 1 0");

using BlockOrder = std::array<std::int32_t, BlockCount>;

// The rank of each 10x10 block, laid out as the screen: 5 block rows of 8.
// clang-format off
inline constexpr BlockOrder SpiralBlocks = {   // clockwise inward from the top-left
     0,  1,  2,  3,  4,  5,  6,  7,
    21, 22, 23, 24, 25, 26, 27,  8,
    20, 35, 36, 37, 38, 39, 28,  9,
    19, 34, 33, 32, 31, 30, 29, 10,
    18, 17, 16, 15, 14, 13, 12, 11,
};
inline constexpr BlockOrder DiagonalBlocks = {  // diagonals from the bottom-right, each upward
    39, 38, 36, 33, 29, 24, 19, 14,
    37, 35, 32, 28, 23, 18, 13,  9,
    34, 31, 27, 22, 17, 12,  8,  5,
    30, 26, 21, 16, 11,  7,  4,  2,
    25, 20, 15, 10,  6,  3,  1,  0,
};
inline constexpr BlockOrder TrailBlocks = {     // an irregular path
    18, 24, 19, 10, 34, 35,  5,  4,
    23, 17, 25, 11, 33,  9, 36,  3,
    22, 29, 26, 12, 32,  8, 37,  2,
    21, 16, 27, 13, 31,  7, 38,  1,
    20, 15, 28, 14, 30, 39,  6,  0,
};
inline constexpr BlockOrder CheckerBlocks = {   // even row + column first, then the rest
     0, 20,  1, 21,  2, 22,  3, 23,
    24,  4, 25,  5, 26,  6, 27,  7,
     8, 28,  9, 29, 10, 30, 11, 31,
    32, 12, 33, 13, 34, 14, 35, 15,
    16, 36, 17, 37, 18, 38, 19, 39,
};
inline constexpr BlockOrder ColumnsBlocks = {   // block columns, alternately down and up
     0,  9, 10, 19, 20, 29, 30, 39,
     1,  8, 11, 18, 21, 28, 31, 38,
     2,  7, 12, 17, 22, 27, 32, 37,
     3,  6, 13, 16, 23, 26, 33, 36,
     4,  5, 14, 15, 24, 25, 34, 35,
};
inline constexpr BlockOrder ScatterBlocks = {   // scattered
     0, 34, 14, 31, 18, 38,  8, 27,
    20,  1, 32, 15, 30,  9, 26,  7,
    13, 21,  2, 35, 10, 25,  6, 37,
    33, 12, 22,  3, 24,  5, 29, 17,
    19, 39, 11, 23,  4, 36, 16, 28,
};
// clang-format on

// Every block gets exactly one rank 0..BlockCount-1, so every wipe ends.
constexpr bool IsRankPermutation(const BlockOrder& order) {
    std::array<bool, BlockCount> seen{};
    for (const std::int32_t rank : order) {
        if (static_cast<unsigned>(rank) >= static_cast<unsigned>(BlockCount) || seen[rank]) return false;
        seen[rank] = true;
    }
    return true;
}
static_assert(IsRankPermutation(SpiralBlocks) && IsRankPermutation(DiagonalBlocks) &&
              IsRankPermutation(TrailBlocks) && IsRankPermutation(CheckerBlocks) &&
              IsRankPermutation(ColumnsBlocks) && IsRankPermutation(ScatterBlocks));

// Ring plus two ring steps per block rank, in units of 4096 (shifted by 12).
void BuildRevealOrder(RevealOrder& order, const BlockOrder& blocks) {
    for (int y = 0; y < ScreenRows; ++y) {
        for (int x = 0; x < ScreenColumns; ++x) {
            const std::int32_t ring = RevealRings[(y % BlockSize) * BlockSize + x % BlockSize];
            const std::int32_t rank = blocks[(y / BlockSize) * BlockColumns + x / BlockSize];
            order[y * ScreenColumns + x] = (ring + 2 * rank) << 12;
        }
    }
}

}  // namespace

void BuildRevealOrders() {
    BuildRevealOrder(RevealSpiral, SpiralBlocks);
    BuildRevealOrder(RevealDiagonal, DiagonalBlocks);
    BuildRevealOrder(RevealTrail, TrailBlocks);
    BuildRevealOrder(RevealChecker, CheckerBlocks);
    BuildRevealOrder(RevealColumns, ColumnsBlocks);
    BuildRevealOrder(RevealScatter, ScatterBlocks);
}

}  // namespace display
