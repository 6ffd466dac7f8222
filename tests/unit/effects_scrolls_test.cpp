/*
 * Checks the tall and wide scroll sheets and the windows the scroll draws copy out of them. The
 * suite fills the load buffer with a known picture once and copies it into both sheets.
 * SheetLayout then probes fixed sheet offsets, while TallWindow and WideWindow draw at chosen
 * clock values and compare the scratch screen with the sheet window that clock should select,
 * including the hold at the sheet's end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "display/scratch.h"
#include "effects/scrolls.h"

namespace {

using display::TextRowBytes;
using effects::TallSheet;
using effects::WideSheet;

// Picture bytes that are never 0 and differ from row to row and byte to byte.
std::uint8_t PictureByte(int i) { return static_cast<std::uint8_t>(1 + (i * 13 + i / 97) % 251); }

class Scrolls : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const auto buffer = display::LoadBuffer();
        // Bytes that are never 0 keep the picture apart from the zero margins the layout checks
        // expect.
        for (int i = 0; i < display::LoadBufferBytes; ++i) buffer[i] = PictureByte(i);
        effects::CopyWidePicture();
        effects::CopyTallPicture();
    }
    // The sheet byte offset of every window row must match what was copied.
    static bool TallWindowAt(int row) {
        // Tall sheet rows are TextRowBytes wide, like the screen, so the window is one contiguous
        // run starting at row * TextRowBytes.
        return std::ranges::equal(display::ScratchScreen(),
                                  std::span(TallSheet).subspan(row * TextRowBytes, display::TextScreenBytes));
    }
    // Wide sheet rows are WideSheetRowBytes long, so each screen row is compared on its own
    // against its sheet row, shifted by offset bytes.
    static bool WideWindowAt(int offset) {
        const auto screen = display::ScratchScreen();
        for (int r = 0; r < display::ScreenRows; ++r) {
            if (!std::equal(screen.begin() + r * TextRowBytes, screen.begin() + (r + 1) * TextRowBytes,
                            WideSheet.begin() + r * effects::WideSheetRowBytes + offset)) {
                return false;
            }
        }
        return true;
    }
};

// Worked layout: the tall picture fills bytes 8000 to 81919, that is 73920 bytes. Wide rows are
// 880 bytes long, and the picture starts at row 2, byte 160 (1920 = 2 * 880 + 160), with 560 bytes
// per row over rows 2 to 46.
TEST_F(Scrolls, SheetLayout) {
    struct Case { const char* what; int got, want; };
    const Case cases[] = {
        {"tall: last red byte", TallSheet[7999], 0x44},
        {"tall: first picture byte", TallSheet[8000], PictureByte(0)},
        {"tall: last picture byte", TallSheet[81919], PictureByte(73919)},
        {"tall: bottom margin", TallSheet[81920], 0},
        {"tall: last byte", TallSheet[effects::TallSheetBytes - 1], 0},
        {"wide: before the picture", WideSheet[1919], 0},
        {"wide: first picture byte", WideSheet[1920], PictureByte(0)},
        {"wide: picture row 1, cell 80", WideSheet[3 * 880 + 160], PictureByte(560)},
        {"wide: last picture byte", WideSheet[46 * 880 + 160 + 559], PictureByte(44 * 560 + 559)},
        {"wide: right margin", WideSheet[46 * 880 + 160 + 560], 0},
        {"wide: row 47", WideSheet[47 * 880 + 400], 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// Windows follow the clock and hold the last position inside the sheet.
TEST_F(Scrolls, TallWindow) {
    // The expected row is t / 40, held at 512: 39 gives 0, 40 gives 1 and 20480 gives 512, and
    // larger or negative clocks stay at 512.
    struct Case { std::int32_t t; int row; const char* why; };
    const Case cases[] = {
        {0, 0, "solid red"},
        {39, 0, "one row per 40 ms"},
        {40, 1, "first picture row at the bottom"},
        {20480, 512, "wholly on the black margin"},
        {20520, 512, "row 513 would leave the sheet: held"},
        {2'000'000'000, 512, "far past the end: held"},
        {-40, 512, "negative clock masks to row 65535: held"},
    };
    for (const Case& c : cases) {
        effects::DrawTallScroll(c.t);
        EXPECT_TRUE(TallWindowAt(c.row)) << c.why;
    }
}

TEST_F(Scrolls, WideWindow) {
    struct Case { std::int32_t t; int offset; const char* why; };
    // The offset is t / 15 rounded down to even and held at 720: 15 gives 1, then 0; 30 gives 2,
    // one cell; 10800 gives 720.
    const Case cases[] = {
        {15, 0, "quotient 1 made even"},
        {29, 0, "still the first cell"},
        {30, 2, "one cell every 30 ms"},
        {10800, 720, "wholly on the right margin"},
        {10830, 720, "offset 722 would leave the sheet row: held"},
        {-30, 720, "negative clock: held"},
    };
    for (const Case& c : cases) {
        effects::DrawWideScroll(c.t);
        EXPECT_TRUE(WideWindowAt(c.offset)) << c.why;
    }
    // At offset 2 the rightmost window column is the picture's first.
    effects::DrawWideScroll(30);
    const auto screen = display::ScratchScreen();
    for (int r = 0; r < display::ScreenRows; ++r) {
        // Screen byte 158 reads sheet byte r * 880 + 160, which is the first picture byte of
        // picture rows 2 to 46; the other rows are margin.
        const std::uint8_t want = r >= 2 && r <= 46 ? PictureByte((r - 2) * 560) : 0;
        EXPECT_EQ(screen[r * TextRowBytes + 158], want) << "row " << r;
    }
}

}  // namespace
