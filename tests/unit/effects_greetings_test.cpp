#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>

#include "assets/asset_buffers.h"
#include "display/canvas.h"
#include "effects/greetings.h"
#include "greeting_text.h"
#include "math/trig.h"

namespace {

using display::Canvas;
using effects::GreetingLineBytes;
using effects::GreetingText;

constexpr int LineWidth = 160;
constexpr std::uint8_t Background = 0xee;

class Greetings : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { math::BuildTrigTables(); }
};

TEST(GreetingText, TwentyFourLinesOfLowercaseAndSpaces) {
    ASSERT_EQ(GreetingText.size(), 240u);
    for (std::size_t i = 0; i < GreetingText.size(); ++i) {
        const char c = GreetingText[i];
        EXPECT_TRUE(c == ' ' || (c >= 'a' && c <= 'z')) << "character " << i << " '" << c << "'";
    }
    for (int e = 0; e < effects::GreetingLines; ++e) {
        EXPECT_NE(GreetingText.substr(10 * e, 10).find_first_not_of(' '), std::string_view::npos)
            << "line " << e << " is blank";
    }
}

// File bytes 0, 1, 2 become black, see-through, white; anything else stays
// as it is and opaque.
TEST_F(Greetings, FontSplitAndLineRendering) {
    // Glyph g is filled with the value 3 + g, except its diagonal k = r,
    // which is white (2), and its pixel (0, 0), which is see-through (1);
    // glyph 0 (space) has pixel (1, 0) black (0).
    for (int r = 0; r < 16; ++r) {
        for (int g = 0; g < 32; ++g) {
            for (int k = 0; k < 16; ++k) {
                std::uint8_t v = static_cast<std::uint8_t>(3 + g);
                if (k == r) v = 2;
                if (k == 0 && r == 0) v = 1;
                if (g == 0 && k == 1 && r == 0) v = 0;
                assets::FontPixels[512 * r + 16 * g + k] = v;
            }
        }
    }
    assets::FontMask.fill(0);
    effects::BuildGreetings();

    struct Split { int index; std::uint8_t pixel, mask; const char* why; };
    const Split splits[] = {
        {0, 0, 0xff, "1: see-through"},
        {1, 0, 0, "0: opaque black"},
        {512 + 1, 15, 0, "2: opaque white"},
        {16 * 4 + 5, 7, 0, "other values stay, opaque"},
    };
    for (const Split& s : splits) {
        EXPECT_EQ(assets::FontPixels[s.index], s.pixel) << s.why;
        EXPECT_EQ(assets::FontMask[s.index], s.mask) << s.why;
    }

    // Each character of each line picks glyph (code & 31), ten glyphs side
    // by side, row r of the line from row r of the font.
    for (int e = 0; e < effects::GreetingLines; ++e) {
        for (int c = 0; c < 10; ++c) {
            const int glyph = GreetingText[10 * e + c] & 31;
            for (int r : {1, 9, 15}) {
                const int body = e * GreetingLineBytes + r * LineWidth + 16 * c + (r + 1) % 16;
                const int diagonal = e * GreetingLineBytes + r * LineWidth + 16 * c + r;
                ASSERT_EQ(effects::GreetingPixels[body], 3 + glyph) << "line " << e << " char " << c << " row " << r;
                ASSERT_EQ(effects::GreetingPixels[diagonal], 15) << "line " << e << " char " << c << " row " << r;
                ASSERT_EQ(effects::GreetingMasks[body], 0);
            }
        }
        EXPECT_EQ(effects::GreetingMasks[e * GreetingLineBytes], 0xff) << e;
    }
}

class GreetingPages : public Greetings {
  protected:
    // Every pixel of entry e is opaque and holds e + 1, so the canvas shows
    // which entry landed where.
    void SetUp() override {
        for (int e = 0; e < effects::GreetingLines; ++e) {
            std::fill_n(effects::GreetingPixels.begin() + e * GreetingLineBytes, GreetingLineBytes, e + 1);
            std::fill_n(effects::GreetingMasks.begin() + e * GreetingLineBytes, GreetingLineBytes, 0);
        }
    }
    static Canvas Draw(std::int32_t t) {
        Canvas canvas;
        canvas.fill(Background);
        effects::DrawGreetings(canvas, t);
        return canvas;
    }
};

// t = 2560: bounce 0, page 0; lines at (dx, top) (5, 3), (0, 33), (-7, 56)
// and (7, 67).
TEST_F(GreetingPages, PlacesTheLinesOfAPage) {
    const Canvas canvas = Draw(2560);
    struct Case { int x, y; int value; const char* why; };
    const Case cases[] = {
        {5, 3, 1, "line 0 top-left"},
        {4, 3, Background, "line 0 starts at column 5"},
        {5, 2, Background, "line 0 starts at row 3"},
        {159, 18, 1, "line 0 loses its last columns at the right"},
        {80, 33, 2, "line 1 top"},
        {0, 56, 3, "line 2 loses its first 7 columns"},
        {152, 56, 3, "line 2 ends at column 152"},
        {153, 56, Background, "right of line 2"},
        {100, 66, 3, "line 2 above the overlap"},
        {6, 69, 3, "line 2 left of line 3"},
        {7, 69, 4, "line 3 covers line 2 in the overlap"},
        {100, 71, 4, "last overlapping row"},
        {100, 82, 4, "line 3 bottom"},
        {100, 83, Background, "below line 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(int{canvas[c.y * display::CanvasWidth + c.x]}, c.value) << c.why;
}

std::set<int> EntriesShown(const Canvas& canvas) {
    std::set<int> shown;
    for (std::uint8_t v : canvas) {
        if (v != Background) shown.insert(v - 1);
    }
    return shown;
}

// Pages turn while the lines are below the canvas; clocks past the last
// page hold it, clocks before the first show the first.
TEST_F(GreetingPages, TurnsAndHoldsPages) {
    struct Case { std::int32_t t; std::set<int> entries; const char* why; };
    const Case cases[] = {
        {0, {}, "t=0: all lines below the canvas"},
        {5119, {}, "end of the first bounce"},
        {5120, {}, "page 1 begins out of sight"},
        {7680, {4, 5, 6, 7}, "page 1 at the top of its bounce"},
        {28160, {20, 21, 22, 23}, "page 5, the last"},
        {33280, {20, 21, 22, 23}, "page 6 would be past the text: hold page 5"},
        {1'000'000'000, {20, 21, 22, 23}, "far past the end"},
        {-2560, {0, 1, 2, 3}, "negative clock: page 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(EntriesShown(Draw(c.t)), c.entries) << c.why;
}

}  // namespace
