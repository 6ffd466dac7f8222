/*
 * Checks the reveal orders and the masks built from them. The suite builds the trig tables and
 * then the reveal orders once. The tests read single cells of each order and find the clock at
 * which each wipe flips a cell of TransitionMask. They also confirm that finished wipes stay
 * finished when speed * T would overflow, count plasma cells over time, and check the key-colour
 * mask together with the canvas it is taken from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "display/masks.h"
#include "display/reveal_orders.h"
#include "math/trig.h"
#include "shell/wipes.h"

namespace {

using display::RevealMask;

class Masks : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        math::BuildTrigTables();
        display::BuildRevealOrders();
    }
};

// Row-major cell index, with ScreenColumns cells per row.
int Cell(int x, int y) { return y * display::ScreenColumns + x; }

TEST_F(Masks, RevealOrderValues) {
    struct Case {
        const display::RevealOrder* order;
        int x, y;
        std::int32_t value;
        const char* note;
    };
    // Each value is (ring + 2 * rank) * 4096. For example, the spiral's last block centre is 4 + 2
    // * 39 = 82, and scatter's (35,25) is 4 + 2 * 35 = 74.
    const Case cases[] = {
        {&display::RevealSpiral, 0, 0, 0, "top-left corner, rank 0 ring 0"},
        {&display::RevealSpiral, 54, 24, 82 * 4096, "centre of the last block (rank 39, ring 4)"},
        {&display::RevealSpiral, 79, 15, 2 * 8 * 4096, "right block column, rank 8, outer ring"},
        {&display::RevealDiagonal, 79, 49, 0, "diagonals start at the bottom-right"},
        {&display::RevealDiagonal, 0, 0, 78 * 4096, "and end at the top-left"},
        {&display::RevealTrail, 70, 0, 8 * 4096, "top-right block is rank 4"},
        {&display::RevealChecker, 15, 15, (4 + 2 * 4) * 4096, "block (1,1) rank 4, centre ring 4"},
        {&display::RevealColumns, 10, 49, 10 * 4096, "second column runs upward: bottom is rank 5"},
        {&display::RevealScatter, 35, 25, (4 + 2 * 35) * 4096, "block row 2 column 3 rank 35"},
        {&display::RevealScatter, 12, 23, (2 + 2 * 21) * 4096, "ring 2 in block (2,1) of rank 21"},
    };
    for (const Case& c : cases) EXPECT_EQ((*c.order)[Cell(c.x, c.y)], c.value) << c.note;
    // Every order spans rank 0 ring 0 up to rank 39 ring 4, so its values run from 0 to 82 * 4096.
    for (const auto* order : {&display::RevealSpiral, &display::RevealDiagonal, &display::RevealTrail,
                              &display::RevealChecker, &display::RevealColumns, &display::RevealScatter}) {
        EXPECT_EQ(*std::ranges::min_element(*order), 0);
        EXPECT_EQ(*std::ranges::max_element(*order), 82 * 4096);
    }
}

// A cell at ring q of the block of rank b flips at the first T with
// speed * T > (q + 2b) * 4096 + offset.
TEST_F(Masks, WipeFlipTimes) {
    struct Case {
        shell::Wipe wipe;
        int x, y;
        std::int32_t flipT;
        const char* note;
    };
    // Traced: 200 * 1680 = 336000 is the first to exceed 82 * 4096 = 335872 (1679 gives 335800);
    // 180 * 3641 = 655380 is the first past 655360; 120 * 35 = 4200 is the first past 4096.
    const Case cases[] = {
        {shell::W8, 0, 0, 1, "appear at 200: value 0 shows from T = 1"},
        {shell::W8, 75, 5, 1680, "appear at 200: the last value, 82 * 4096, at T = 1680"},
        {shell::W0, 79, 49, 3641, "W0: black until 180 * T > 655360"},
        {shell::W0, 5, 5, 5507, "W0: the last cell at 180 * T > 335872 + 655360"},
        {shell::W9, 79, 49, 1, "vanish at 130: value 0 hides from T = 1"},
        {shell::W16, 55, 45, 2584, "vanish at 130: the trail's last block centre at T = 2584"},
        {shell::W24, 1, 1, (1 * 4096) / 120 + 1, "appear at 120, ring 1 of rank 0"},
    };
    for (const Case& c : cases) {
        // Vanish wipes start with the cell shown (1) and clear it; appear wipes go from 0 to 1.
        const std::int32_t shownBefore = c.wipe.direction == display::WipeDirection::Vanish ? 1 : 0;
        // Checking one tick early pins the exact flip time rather than just a bound.
        ApplyWipe(c.wipe, c.flipT - 1);
        EXPECT_EQ(display::TransitionMask[Cell(c.x, c.y)], shownBefore) << c.note;
        ApplyWipe(c.wipe, c.flipT);
        EXPECT_EQ(display::TransitionMask[Cell(c.x, c.y)], 1 - shownBefore) << c.note;
    }
}

// Where speed * T would wrap (T past about three hours) the finished mask
// must hold instead of flipping back.
TEST_F(Masks, FinishedWipesHoldOnLongClocks) {
    // 200 * 20,000,000 = 4,000,000,000 already exceeds the int32 range, so both clocks exercise
    // the wrapped product.
    for (const std::int32_t t : {20'000'000, std::numeric_limits<std::int32_t>::max()}) {
        shell::ApplyWipe(shell::W8, t);
        EXPECT_TRUE(std::ranges::all_of(display::TransitionMask, [](auto m) { return m == 1; })) << t;
        shell::ApplyWipe(shell::W20, t);
        EXPECT_TRUE(std::ranges::all_of(display::TransitionMask, [](auto m) { return m == 0; })) << t;
    }
}

TEST_F(Masks, PlasmaIsEmptyAtZeroAndFullOnceTheOffsetWins) {
    RevealMask mask{};
    // Counts the cells that are not hidden.
    const auto shown = [&] { return std::ranges::count_if(mask, [](auto m) { return m != 0; }); };
    display::PlasmaMask(mask, 0);
    EXPECT_EQ(shown(), 0);
    display::PlasmaMask(mask, 100);
    EXPECT_GT(shown(), 0) << "the first cells show within the first tenth of a second";
    EXPECT_LT(shown(), display::CellCount);
    // 24 * T - 196608 - 262144 >= 65536 from T = 21846 on; past about twelve
    // minutes v >> 16 reaches 256, which must not read as a hidden cell.
    for (const std::int32_t t : {21846, 800'000, 100'000'000, std::numeric_limits<std::int32_t>::max()}) {
        display::PlasmaMask(mask, t);
        EXPECT_EQ(shown(), display::CellCount) << t;
    }
}

// The cases give the mask rule for each 2x2 cell: with no pixel of value 16 the mask is 0, and
// with one it is the OR of all four pixels, e.g. 3 | 3 | 3 | 16 = 19 and 16 | 2 | 10 | 5 = 31.
TEST_F(Masks, KeyColourMaskAndTheAnd) {
    struct Case {
        std::uint8_t tl, tr, bl, br, mask;
        const char* note;
    };
    const Case cases[] = {
        {3, 3, 3, 16, 19, "one key pixel: the logo shows (3 | 16)"},
        {15, 15, 15, 15, 0, "all mesh: the mesh shows"},
        {16, 16, 16, 16, 16, "all key"},
        {0, 0, 0, 0, 0, "black mesh pixels are mesh too"},
        {16, 2, 10, 5, 31, "mixed"},
    };
    display::Canvas canvas{};
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        // Cell i covers canvas columns 2i and 2i+1 of rows 0 and 1.
        const int top = 2 * i;  // cell (i, 0)
        canvas[top] = c.tl;
        canvas[top + 1] = c.tr;
        canvas[top + display::CanvasWidth] = c.bl;
        canvas[top + display::CanvasWidth + 1] = c.br;
    }
    RevealMask mask{};
    display::KeyColourMask(mask, canvas);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) EXPECT_EQ(mask[i], cases[i].mask) << cases[i].note;
    // This pixel held case 0's key value 16, so KeyColourMask leaves every canvas value below 16;
    // canvas[2] is case 1's 15, which is kept.
    EXPECT_EQ(canvas[display::CanvasWidth + 1], 0) << "key pixels read 0 after the AND";
    EXPECT_EQ(canvas[2], 15);
    EXPECT_TRUE(std::ranges::all_of(canvas, [](auto p) { return p < 16; }));
}

}  // namespace
