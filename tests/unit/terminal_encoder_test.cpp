// The terminal encoder's bytes replayed through libvterm, a real terminal
// emulator: after every frame the emulated screen must show exactly the
// frame's cells (compared by how they look), in narrow and in wide cells, and
// each saving technique must actually be used where it applies.

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "display/canvas.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/encoder.h"
#include "platform/terminal/escapes.h"
#include "platform/terminal/layout.h"
#include "platform/terminal/wide_cells.h"

namespace {

using display::CellBuffer;
using display::ConsoleCell;
using display::ScreenColumns;
using display::ScreenRows;
using platform::terminal::CellWidth;
using platform::terminal::ComputeLayout;
using platform::terminal::EncodeFrame;
using platform::terminal::Layout;
using platform::terminal::ResetEncoder;

// What a cell shows: blanks as ' ' in one colour, half blocks as (top,
// bottom) lower halves, left/right halves as (left, right) left halves.
struct Appearance {
    char32_t glyph;
    int first;
    int second;
    bool operator==(const Appearance&) const = default;
};

Appearance Appear(char32_t glyph, int fg, int bg) {
    if (glyph == 0 || glyph == U' ' || glyph == 0xa0) return {U' ', bg, bg};
    if (glyph == U'█') return {U' ', fg, fg};
    if (fg == bg) return {U' ', bg, bg};
    if (glyph == U'▄') return {U'▄', bg, fg};
    if (glyph == U'▀') return {U'▄', fg, bg};
    if (glyph == U'▌') return {U'▌', fg, bg};
    if (glyph == U'▐') return {U'▌', bg, fg};
    return {glyph, fg, bg};
}

char32_t DecodeUtf8(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
    if (s.size() == 1) return b(0);
    if (s.size() == 2) return (b(0) & 0x1f) << 6 | (b(1) & 0x3f);
    return (b(0) & 0x0f) << 12 | (b(1) & 0x3f) << 6 | (b(2) & 0x3f);
}

Appearance AppearanceOf(ConsoleCell cell) {
    return Appear(DecodeUtf8(platform::terminal::Cp437Utf8[cell.character]), cell.attribute & 15,
                  cell.attribute >> 4);
}

// ANSI index or palette RGB back to a console colour; -1 for anything else.
int ConsoleColour(const VTermColor& colour) {
    if ((colour.type & VTERM_COLOR_DEFAULT_MASK) != 0) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
        const int i = colour.indexed.idx;
        return i < 16 ? (i & 0b1010) | ((i & 1) << 2) | ((i >> 2) & 1) : -1;
    }
    for (int c = 0; c < 16; ++c) {
        const auto& p = platform::terminal::escape::ConsolePalette[c];
        if (p.r == colour.rgb.red && p.g == colour.rgb.green && p.b == colour.rgb.blue) return c;
    }
    return -1;
}

struct Emulator {
    VTerm* vt;
    VTermScreen* screen;
    Emulator(int rows, int columns) : vt(vterm_new(rows, columns)) {
        vterm_set_utf8(vt, 1);
        screen = vterm_obtain_screen(vt);
        vterm_screen_reset(screen, 1);
    }
    ~Emulator() { vterm_free(vt); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void Feed(std::string_view bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }

    VTermScreenCell Cell(int row, int column) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen, {row, column}, &cell);
        return cell;
    }
    Appearance At(int row, int column) const {
        const VTermScreenCell cell = Cell(row, column);
        return Appear(cell.chars[0], ConsoleColour(cell.fg), ConsoleColour(cell.bg));
    }
    std::u32string Row(int row, int columns) const {
        std::u32string text;
        for (int c = 0; c < columns; ++c) text += Cell(row, c).chars[0] == 0 ? U' ' : Cell(row, c).chars[0];
        return text;
    }
};

// What terminal column `column` of a frame row shows of console cell `cell`:
// the cell itself when narrow, one of its two columns when wide.
Appearance FrameAppearance(ConsoleCell cell, int column, CellWidth width) {
    if (width == CellWidth::Narrow) return AppearanceOf(cell);
    const auto glyph = platform::terminal::WideGlyphs[cell.character];
    return AppearanceOf({column % 2 == 0 ? glyph.left : glyph.right, cell.attribute});
}

// Every visible frame cell where the layout puts it; every other cell (the
// border of a larger terminal) blank black; the message row left out.
void ExpectScreenShows(const Emulator& emulator, const Layout& layout, const CellBuffer& cells, CellWidth width) {
    const int perCell = width == CellWidth::Wide ? 2 : 1;
    int mismatches = 0;
    for (int row = 0; row < layout.terminalRows; ++row) {
        if (layout.tooSmall && row == layout.terminalRows - 1) continue;
        for (int column = 0; column < layout.terminalColumns; ++column) {
            const int fr = row - layout.originRow, fc = column - layout.originColumn;
            const bool inFrame = fr >= 0 && fr < layout.visibleRows && fc >= 0 && fc < layout.visibleColumns;
            const Appearance want =
                inFrame ? FrameAppearance(cells[fr * ScreenColumns + fc / perCell], fc, width) : Appearance{U' ', 0, 0};
            const Appearance got = emulator.At(row, column);
            if (got != want && ++mismatches <= 5) {
                ADD_FAILURE() << "terminal cell (" << row << ", " << column << "): shows U+" << std::hex
                              << static_cast<std::uint32_t>(got.glyph) << std::dec << " " << got.first << "/"
                              << got.second << ", wanted U+" << std::hex << static_cast<std::uint32_t>(want.glyph)
                              << std::dec << " " << want.first << "/" << want.second;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

std::uint32_t Random(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Every kind of cell the show produces and the look-alikes the encoder folds.
ConsoleCell RandomCell(std::uint32_t& state) {
    const auto attribute = static_cast<std::uint8_t>(Random(state) & 0xff);
    const std::uint32_t kind = Random(state) % 20;
    std::uint8_t ch = display::HalfBlockChar;
    if (kind < 2) ch = platform::terminal::UpperHalfChar;
    else if (kind < 4) ch = static_cast<std::uint8_t>(33 + Random(state) % 222);  // text
    else if (kind < 5) ch = std::array<std::uint8_t, 3>{0, 32, 255}[Random(state) % 3];
    else if (kind < 6) ch = platform::terminal::FullBlockChar;
    else if (kind < 7) ch = Random(state) % 2 ? platform::terminal::LeftHalfChar : platform::terminal::RightHalfChar;
    else if (kind < 8) ch = static_cast<std::uint8_t>(179 + Random(state) % 40);  // box drawing
    if (kind == 19) return {ch, static_cast<std::uint8_t>((attribute & 15) * 17)};  // fg = bg
    return {ch, attribute};
}

CellBuffer RandomFrame(std::uint32_t seed) {
    CellBuffer cells;
    for (auto& cell : cells) cell = RandomCell(seed);
    return cells;
}

struct Replay {
    Emulator emulator;
    Layout layout;
    CellWidth width;
    std::string bytes;  // of the last frame

    Replay(int columns, int rows, bool truecolor = false, CellWidth cellWidth = CellWidth::Narrow)
        : emulator(rows, columns),
          layout(ComputeLayout(columns, rows, platform::terminal::FrameColumns(cellWidth), ScreenRows)),
          width(cellWidth) {
        ResetEncoder(layout, truecolor, width);
    }
    void Resize(int columns, int rows) {
        vterm_set_size(emulator.vt, rows, columns);
        layout = ComputeLayout(columns, rows, platform::terminal::FrameColumns(width), ScreenRows);
        ResetEncoder(layout, false, width);
    }
    void Show(const CellBuffer& cells) {
        bytes = std::string(EncodeFrame(cells.data()));
        emulator.Feed(bytes);
        ExpectScreenShows(emulator, layout, cells, width);
    }
};

TEST(TerminalEncoder, EmulatedScreenFollowsEveryKindOfFrame) {
    Replay run(ScreenColumns, ScreenRows);
    CellBuffer frame = RandomFrame(1);
    run.Show(frame);  // full redraw
    EXPECT_TRUE(run.bytes.starts_with("\x1b[?2026h")) << "synchronized output";
    EXPECT_TRUE(run.bytes.ends_with("\x1b[?2026l"));

    run.Show(RandomFrame(2));  // everything changes
    frame = RandomFrame(2);

    std::uint32_t seed = 3;
    for (int i = 0; i < 60; ++i) frame[Random(seed) % frame.size()] = RandomCell(seed);  // scattered
    for (int c = 10; c < 40; ++c) frame[7 * ScreenColumns + c] = {' ', 0x50};                 // a blank run: ECH
    for (int c = 50; c < ScreenColumns; ++c) frame[9 * ScreenColumns + c] = {219, 0x03};       // to the row end: EL
    frame[12 * ScreenColumns - 1] = {'x', 0x1f};                                              // a wrap pending...
    for (int c = 0; c < 16; ++c) frame[12 * ScreenColumns + c] = {0, 0x66};                    // ...before a run
    run.Show(frame);
    EXPECT_NE(run.bytes.find("\x1b[30X"), std::string::npos) << "erase characters for the run";
    EXPECT_NE(run.bytes.find("\x1b[K"), std::string::npos) << "erase line for the run to the end";

    run.Show(frame);
    EXPECT_TRUE(run.bytes.empty()) << "an unchanged frame sends nothing";

    // Looks that equal what is shown send nothing either.
    CellBuffer lookAlike = frame;
    for (auto& cell : lookAlike) {
        if (cell.character == display::HalfBlockChar) {
            cell = {platform::terminal::UpperHalfChar, static_cast<std::uint8_t>((cell.attribute >> 4) | (cell.attribute << 4))};
        } else if (cell.character == 32) {
            cell.attribute = static_cast<std::uint8_t>((cell.attribute & 0xf0) | ((cell.attribute + 1) & 15));
        }
    }
    run.Show(lookAlike);
    EXPECT_TRUE(run.bytes.empty()) << "same picture, other cells";

    // Whole frame up one row, new bottom row: one scroll plus one row.
    CellBuffer scrolled{};
    for (int i = 0; i < (ScreenRows - 1) * ScreenColumns; ++i) scrolled[i] = lookAlike[i + ScreenColumns];
    for (int c = 0; c < ScreenColumns; ++c) scrolled[(ScreenRows - 1) * ScreenColumns + c] = RandomCell(seed);
    run.Show(scrolled);
    EXPECT_NE(run.bytes.find("\x1b[S"), std::string::npos);
    EXPECT_LT(run.bytes.size(), 1200u);

    // Rows 10..39 down by two inside a scroll region; the rest stays.
    CellBuffer band = scrolled;
    for (int r = 12; r < 40; ++r) {
        for (int c = 0; c < ScreenColumns; ++c) band[r * ScreenColumns + c] = scrolled[(r - 2) * ScreenColumns + c];
    }
    for (int c = 0; c < 2 * ScreenColumns; ++c) band[10 * ScreenColumns + c] = RandomCell(seed);
    run.Show(band);
    EXPECT_NE(run.bytes.find("\x1b[11;40r\x1b[2T\x1b[r"), std::string::npos) << "scroll down in a region";
    EXPECT_LT(run.bytes.size(), 2400u);
}

TEST(TerminalEncoder, LargerTerminalCentresAndKeepsTheBorderThroughScrolls) {
    Replay run(ScreenColumns, ScreenRows);
    const CellBuffer first = RandomFrame(7);
    run.Show(first);
    run.Resize(91, 55);  // resize: a full redraw, centred
    EXPECT_EQ(run.layout.originColumn, 5);
    EXPECT_EQ(run.layout.originRow, 2);
    run.Show(first);
    EXPECT_NE(run.bytes.find("\x1b[2J"), std::string::npos);

    CellBuffer scrolled{};
    for (int i = 0; i < (ScreenRows - 3) * ScreenColumns; ++i) scrolled[i] = first[i + 3 * ScreenColumns];
    run.Show(scrolled);  // new rows blank in the border colour, border intact
    EXPECT_NE(run.bytes.find("\x1b[3S"), std::string::npos);
}

TEST(TerminalEncoder, SmallerTerminalClipsWithoutWrappingAndSaysSo) {
    Replay run(70, 40);
    const CellBuffer frame = RandomFrame(11);
    run.Show(frame);
    EXPECT_EQ(run.emulator.Row(39, 70).substr(0, 31), U"Terminal is 70x40, the show nee");
    run.Show(RandomFrame(12));
    CellBuffer scrolled{};
    for (int i = 0; i < (ScreenRows - 1) * ScreenColumns; ++i) scrolled[i] = frame[i + ScreenColumns];
    run.Show(frame);
    run.Show(scrolled);
    EXPECT_EQ(run.emulator.Row(39, 70).substr(0, 11), U"Terminal is") << "the message row never scrolls";
}

TEST(TerminalEncoder, TruecolorShowsTheConsolePalette) {
    Replay run(ScreenColumns, ScreenRows, true);
    run.Show(RandomFrame(21));
    EXPECT_NE(run.bytes.find("38;2;"), std::string::npos);
    run.Show(RandomFrame(22));
}

// Frame after frame of random edits (bands scrolled either way, scattered
// cells, blank runs, nothing at all) in terminals of every shape, both
// colour modes and both cell widths: the screen must stay exact throughout.
TEST(TerminalEncoder, RandomEditsStayExactInEveryLayout) {
    struct Shape {
        int columns, rows;
        bool truecolor;
        CellWidth width;
    };
    constexpr CellWidth Narrow = CellWidth::Narrow, Wide = CellWidth::Wide;
    for (const Shape shape : {Shape{80, 50, false, Narrow}, Shape{93, 57, false, Narrow}, Shape{64, 33, false, Narrow},
                              Shape{80, 50, true, Narrow}, Shape{160, 50, false, Wide}, Shape{173, 55, false, Wide},
                              Shape{160, 50, true, Wide}}) {
        SCOPED_TRACE(testing::Message() << shape.columns << "x" << shape.rows << (shape.truecolor ? " truecolor" : "")
                                        << (shape.width == Wide ? " wide" : ""));
        Replay run(shape.columns, shape.rows, shape.truecolor, shape.width);
        std::uint32_t seed = 77;
        CellBuffer frame = RandomFrame(seed);
        run.Show(frame);
        int regionScrolls = 0;
        for (int step = 0; step < 120 && !testing::Test::HasFailure(); ++step) {
            const std::uint32_t kind = Random(seed) % 4;
            if (kind == 0) {
                const int top = static_cast<int>(Random(seed) % 40), height = 2 + static_cast<int>(Random(seed) % 10);
                const int shift = 1 + static_cast<int>(Random(seed) % 3);
                const bool up = Random(seed) % 2 == 0;
                const CellBuffer before = frame;
                for (int r = top; r < std::min(top + height, ScreenRows); ++r) {
                    const int from = up ? r + shift : r - shift;
                    for (int c = 0; c < ScreenColumns; ++c) {
                        frame[r * ScreenColumns + c] = from >= top && from < std::min(top + height, ScreenRows)
                                                           ? before[from * ScreenColumns + c]
                                                           : RandomCell(seed);
                    }
                }
            } else if (kind == 1) {
                for (int i = 0, n = static_cast<int>(Random(seed) % 300); i < n; ++i) {
                    frame[Random(seed) % frame.size()] = RandomCell(seed);
                }
            } else if (kind == 2) {
                const int row = static_cast<int>(Random(seed) % ScreenRows);
                const int first = static_cast<int>(Random(seed) % ScreenColumns);
                const auto attribute = static_cast<std::uint8_t>(Random(seed) & 0xff);
                for (int c = first; c < ScreenColumns; ++c) frame[row * ScreenColumns + c] = {' ', attribute};
            }
            run.Show(frame);
            const bool scrolled = run.bytes.find("S\x1b[r") != std::string::npos || run.bytes.find("T\x1b[r") != std::string::npos;
            regionScrolls += scrolled ? 1 : 0;
        }
        EXPECT_GT(regionScrolls, 5) << "the scrolled bands were scrolled, not redrawn";
    }
}

// A band moving up one row under an overlay that changes every fifth cell
// (text over a scrolling picture): no row matches whole, yet scrolling the
// band and drawing the overlay is far cheaper than drawing the band.
TEST(TerminalEncoder, ScrollsBandsThatMatchOnlyInPart) {
    for (const CellWidth width : {CellWidth::Narrow, CellWidth::Wide}) {
        SCOPED_TRACE(width == CellWidth::Wide ? "wide" : "narrow");
        Replay run(platform::terminal::FrameColumns(width), ScreenRows, false, width);
        const CellBuffer before = RandomFrame(31);
        run.Show(before);
        CellBuffer after = before;
        std::uint32_t seed = 32;
        for (int r = 5; r < 45; ++r) {
            for (int c = 0; c < ScreenColumns; ++c) {
                after[r * ScreenColumns + c] = c % 5 == 0 ? RandomCell(seed) : before[(r + 1) * ScreenColumns + c];
            }
        }
        run.Show(after);
        EXPECT_NE(run.bytes.find("\x1b[6;45r\x1b[S\x1b[r"), std::string::npos) << "rows 6..45 scrolled up one";
        // An isolated random cell costs a motion, both colours and a glyph or
        // two: at most 20 bytes. Drawing the whole band again costs more than
        // twice that much.
        constexpr std::size_t OverlayCells = 40 * ScreenColumns / 5;
        EXPECT_LT(run.bytes.size(), OverlayCells * 20) << "about the overlay's cells, not the band's";
    }
}

// A row's last cell is chosen for the row after it: a red blank drawn as a
// full block in red leaves the pen that a red 'x' on black at the next
// row's start needs, where a space (fewer bytes on its own) would cost a
// second colour change.
TEST(TerminalEncoder, RowEndsWithThePenTheNextRowNeeds) {
    Replay run(ScreenColumns, ScreenRows);
    CellBuffer frame{};
    frame.fill({' ', 0x00});
    run.Show(frame);
    frame[11 * ScreenColumns - 1] = {' ', 0x44};
    frame[11 * ScreenColumns] = {'x', 0x04};
    run.Show(frame);
    EXPECT_NE(run.bytes.find("\x1b[31m\u2588x"), std::string::npos) << "one colour change, the block, then x";
}

TEST(TerminalEncoder, LooksFoldTheEquivalentCells) {
    using platform::terminal::LookOf;
    struct Case {
        ConsoleCell a, b;
        const char* why;
    };
    const Case cases[] = {
        {{' ', 0x1e}, {' ', 0x12}, "a blank ignores its foreground"},
        {{0, 0x47}, {255, 0x40}, "characters 0 and 255 are blanks"},
        {{'A', 0x33}, {' ', 0x35}, "fg = bg is a blank"},
        {{219, 0x05}, {' ', 0x57}, "a full block is a blank in its foreground"},
        {{223, 0x1c}, {220, 0xc1}, "upper half = lower half with colours swapped"},
        {{222, 0x24}, {221, 0x42}, "right half = left half with colours swapped"},
    };
    for (const Case& c : cases) EXPECT_EQ(LookOf(c.a), LookOf(c.b)) << c.why;
    EXPECT_NE(LookOf({220, 0x1c}), LookOf({220, 0xc1})) << "a half block is not its own swap";
    EXPECT_NE(LookOf({'A', 0x1c}), LookOf({'B', 0x1c}));
}

// A row at a time, the conversion works on several cells at once: every
// cell there is, at every place in a row and in a row's ragged end, must
// come out as the cell alone does.
TEST(TerminalEncoder, RowsOfCellsBecomeTheLooksOfEachCell) {
    using platform::terminal::Look;
    std::vector<ConsoleCell> cells(65536);
    for (int i = 0; i < 65536; ++i) cells[i] = {static_cast<std::uint8_t>(i & 0xff), static_cast<std::uint8_t>(i >> 8)};
    for (const int rowLength : {80, 13}) {
        std::vector<Look> looks(cells.size());
        for (std::size_t at = 0; at < cells.size(); at += rowLength) {
            const std::size_t count = std::min<std::size_t>(rowLength, cells.size() - at);
            platform::terminal::LooksOf(std::span(cells).subspan(at, count), std::span(looks).subspan(at, count));
        }
        int wrong = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) wrong += looks[i] != platform::terminal::LookOf(cells[i]) ? 1 : 0;
        EXPECT_EQ(wrong, 0) << "rows of " << rowLength;
    }
}

}  // namespace
