// Wide cells and paced presents of the terminal backend: what fills the two
// columns of a wide cell, and when a paced present may go (on a fake clock).

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/terminal/pacing.h"
#include "platform/terminal/wide_cells.h"

namespace {

using platform::terminal::WideGlyphs;

// WideGlyphs gives the two codes drawn in a wide cell's left and right columns: shades and blocks
// repeat themselves, box pieces with an arm to the right carry on as the single (196) or double
// (205) horizontal line, and other glyphs end in a blank.
TEST(WideCells, EachGlyphFillsItsTwoColumns) {
    struct Case {
        int character;
        int left, right;
        const char* why;
    };
    constexpr int Blank = 32;
    const Case cases[] = {
        {'A', 'A', Blank, "a letter keeps its shape, then a blank in the background"},
        {0, 0, Blank, "the blank byte stays blank"},
        {176, 176, 176, "light shade: the area stays shaded"},
        {178, 178, 178, "dark shade"},
        {219, 219, 219, "full block"},
        {220, 220, 220, "lower half block: the show's pixels"},
        {223, 223, 223, "upper half block"},
        {221, 219, Blank, "left half block: the left column full, the right blank"},
        {222, Blank, 219, "right half block: the other way round"},
        {196, 196, 196, "single horizontal line continues"},
        {205, 205, 205, "double horizontal line continues"},
        {218, 218, 196, "corner with a single right arm continues as its line"},
        {201, 201, 205, "corner with a double right arm continues double"},
        {191, 191, Blank, "corner without a right arm ends"},
        {187, 187, Blank, "double corner without a right arm ends"},
        {195, 195, 196, "tee opening right"},
        {180, 180, Blank, "tee opening left ends"},
        {198, 198, 205, "single vertical, double arm right"},
        {199, 199, 196, "double vertical, single arm right"},
        {207, 207, 205, "tee up, horizontal double"},
        {208, 208, 196, "tee up double, horizontal single"},
        {197, 197, 196, "cross"},
        {206, 206, 205, "double cross"},
        {179, 179, Blank, "vertical line alone ends"},
        {254, 254, Blank, "a small square is a glyph like a letter"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideGlyphs[c.character].left, c.left) << c.character << ": " << c.why;
        EXPECT_EQ(WideGlyphs[c.character].right, c.right) << c.character << ": " << c.why;
    }
    // Every glyph that continues to the right does so with a line or itself.
    for (int c = 0; c < 256; ++c) {
        const int right = WideGlyphs[c].right;
        // Codes 221 and 222 are the vertical half blocks, the only ones split into a full block
        // (219) and a blank, so neither rule below holds for them.
        if (c == 221 || c == 222) continue;
        // A right column may only be blank, the glyph again, or one of the two horizontal lines,
        // so no piece joins something else across the cell.
        EXPECT_TRUE(right == Blank || right == c || right == 196 || right == 205) << c;
        EXPECT_EQ(WideGlyphs[c].left, c) << "only the vertical half blocks change their left column";
    }
}

// MakePacer(50) spaces slots 1000 / 50 = 20 ms apart, counted from the last slot handed out: at
// 1021 the last slot was 1020, so the next is 1040. A frame later than its slot (1100 after 1060)
// goes at once and restarts the count, so 1101 waits until 1120.
TEST(Pacing, PresentsWaitForTheirSlotAndNeverBurst) {
    using platform::terminal::MakePacer;
    using platform::terminal::TakeSlot;
    // TakeSlot works in nanoseconds, so Ms converts milliseconds.
    constexpr std::int64_t Ms = 1'000'000;
    auto pacer = MakePacer(50);  // a slot every 20 ms
    struct Step {
        std::int64_t now, slot;
        const char* why;
    };
    const Step steps[] = {
        {1000 * Ms, 1000 * Ms, "the first present goes at once"},
        {1003 * Ms, 1020 * Ms, "a quick frame waits for the next slot"},
        {1021 * Ms, 1040 * Ms, "right after a slot: wait a whole interval"},
        {1040 * Ms, 1060 * Ms, "drawn right at its slot: waits for the next one"},
        {1100 * Ms, 1100 * Ms, "a late frame goes at once..."},
        {1101 * Ms, 1120 * Ms, "...and the next waits a whole interval: no catching up"},
    };
    for (const Step& s : steps) EXPECT_EQ(TakeSlot(pacer, s.now), s.slot) << s.why;

    // A rate of 0 turns pacing off: the slot is always the time passed in, even twice in a row.
    auto unpaced = MakePacer(0);
    EXPECT_EQ(TakeSlot(unpaced, 5 * Ms), 5 * Ms) << "no limit: never waits";
    EXPECT_EQ(TakeSlot(unpaced, 5 * Ms), 5 * Ms);

    // Over a second of frames drawn every 3 ms, at most 60 presents go.
    auto sixty = MakePacer(60);
    int presents = 0;
    std::int64_t clock = 0;
    while (clock < 1000 * Ms) {
        // Each turn waits for its slot and adds 3 ms of drawing, so about 1000 / (1000 / 60) = 60
        // turns fit; the bounds leave a few either side.
        clock = TakeSlot(sixty, clock) + 3 * Ms;  // the present waits, then the next frame is drawn
        ++presents;
    }
    EXPECT_GE(presents, 55);
    EXPECT_LE(presents, 61);
}

}  // namespace
