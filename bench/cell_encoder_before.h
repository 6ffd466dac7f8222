#pragma once
// The cell encoder as it was before the row search (greedy: each changed
// cell in the cheapest rendering for the current pen, short gaps reprinted,
// blank runs erased when cheaper), kept so that bench_encoder_walk weighs
// both on the same walk in one run. Everything but the row drawing is the
// same as in src/platform/terminal/encoder.cpp.
#include "platform/terminal/encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/terminal/cp437.h"
#include "platform/terminal/cursor_motion.h"
#include "platform/terminal/escapes.h"
#include "platform/terminal/wide_cells.h"

namespace platform::terminal::before {

namespace {

using display::ScreenColumns;
using display::ScreenRows;

// The frame in terminal cells: one column per console cell when narrow, two
// when wide. Rows of the model are FrameStride looks apart either way.
constexpr int FrameStride = 2 * ScreenColumns;
constexpr int FrameLooks = FrameStride * ScreenRows;

// Everything outside the frame (a larger terminal's border) is blank in this
// console colour, and a full redraw clears to it.
constexpr int BorderColour = 0;
// The message of a too-small terminal: white on red.
constexpr int MessageForeground = 15;
constexpr int MessageBackground = 4;

constexpr Look BlankLook(int colour) { return static_cast<Look>(32 << 8 | colour << 4 | colour); }
constexpr int CharacterOf(Look look) { return look >> 8; }
constexpr int ForegroundOf(Look look) { return look & 15; }
constexpr int BackgroundOf(Look look) { return (look >> 4) & 15; }
constexpr bool IsBlankLook(Look look) { return CharacterOf(look) == 32; }

// LookOf, here where every frame's cells can inline it.
Look LookOfCell(display::ConsoleCell cell) {
    int ch = cell.character;
    const int fg = cell.attribute & 15;
    int bg = cell.attribute >> 4;
    if (ch == FullBlockChar) {
        ch = 32;
        bg = fg;
    }
    if (IsBlankCharacter(ch) || fg == bg) return BlankLook(bg);
    if (ch == UpperHalfChar) return static_cast<Look>(LowerHalfChar << 8 | fg << 4 | bg);
    if (ch == RightHalfChar) return static_cast<Look>(LeftHalfChar << 8 | fg << 4 | bg);
    return static_cast<Look>(ch << 8 | bg << 4 | fg);
}

// UTF-8 length of each character's glyph.
const std::array<std::uint8_t, 256> GlyphBytes = [] {
    std::array<std::uint8_t, 256> bytes{};
    for (int c = 0; c < 256; ++c) bytes[c] = static_cast<std::uint8_t>(Cp437Utf8[c].size());
    return bytes;
}();

// A frame at its worst: both colours change (24-bit) and a 3-byte glyph at
// every cell, a cursor motion on every row, plus the clear and the message.
// (A cell that needs a motion of its own follows an unchanged one, so such
// frames change at most every other cell and come out shorter.)
constexpr std::size_t MaxColoursBytes = 4 + 2 * 16;
constexpr std::size_t OutputCapacity = FrameLooks * (MaxColoursBytes + 3) + ScreenRows * 16 + 1024;
std::array<char, OutputCapacity> OutputStorage;
ByteBuffer Out = MakeByteBuffer(OutputStorage);

Layout Screen;
bool Truecolor = false;
CellWidth Width = CellWidth::Narrow;
bool ModelValid = false;
// What the screen shows and what this frame wants, by terminal cell of the
// frame (row * FrameStride + column); only the visible cells count.
std::array<Look, FrameLooks> Shown;
std::array<Look, FrameLooks> Wanted;
std::array<std::uint64_t, ScreenRows> ShownRowHash;
std::array<std::uint64_t, ScreenRows> WantedRowHash;

Cursor At;
// Current colours as console numbers; -1 is unknown.
int PenForeground = -1;
int PenBackground = -1;

// Every colour change as ready-made bytes, for the current colour mode:
// foreground only, background only, and both (foreground * 16 + background).
// The per-cell choice looks up their lengths, and emitting copies them.
struct ColourSequence {
    std::array<char, MaxColoursBytes> bytes;
    std::uint8_t length;
    std::string_view View() const { return {bytes.data(), length}; }
};
std::array<ColourSequence, 16> ForegroundChange;
std::array<ColourSequence, 16> BackgroundChange;
std::array<ColourSequence, 256> BothChange;

ColourSequence MakeColourSequence(int foreground, int background) {
    ColourSequence sequence{};
    ByteBuffer out = MakeByteBuffer(sequence.bytes);
    escape::AppendColours(out, foreground, background, Truecolor);
    sequence.length = static_cast<std::uint8_t>(out.length);
    return sequence;
}

void PrepareColourSequences() {
    for (int fg = 0; fg < 16; ++fg) {
        ForegroundChange[fg] = MakeColourSequence(fg, -1);
        BackgroundChange[fg] = MakeColourSequence(-1, fg);
        for (int bg = 0; bg < 16; ++bg) BothChange[fg * 16 + bg] = MakeColourSequence(fg, bg);
    }
}

// ---- colours ----

// The change that takes pen (penFg, penBg) to (foreground, background),
// -1 meaning either; null when none is needed.
const ColourSequence* ColourChange(int foreground, int background, int penFg, int penBg) {
    const bool changeFg = foreground >= 0 && foreground != penFg;
    const bool changeBg = background >= 0 && background != penBg;
    if (changeFg && changeBg) return &BothChange[foreground * 16 + background];
    if (changeFg) return &ForegroundChange[foreground];
    if (changeBg) return &BackgroundChange[background];
    return nullptr;
}

int ColourChangeBytes(int foreground, int background, int penFg, int penBg) {
    const ColourSequence* change = ColourChange(foreground, background, penFg, penBg);
    return change != nullptr ? change->length : 0;
}

void SetColours(int foreground, int background) {
    const ColourSequence* change = ColourChange(foreground, background, PenForeground, PenBackground);
    if (change == nullptr) return;
    Append(Out, change->View());
    if (foreground >= 0) PenForeground = foreground;
    if (background >= 0) PenBackground = background;
}

// ---- the ways of drawing a look ----

struct Rendering {
    int character;
    int foreground;  // -1: any
    int background;  // -1: any
};

struct Renderings {
    std::array<Rendering, 2> option;
    int count;
};

Renderings RenderingsOf(Look look) {
    const int ch = CharacterOf(look), fg = ForegroundOf(look), bg = BackgroundOf(look);
    if (ch == 32) return {{{{32, -1, bg}, {FullBlockChar, bg, -1}}}, 2};
    if (ch == LowerHalfChar) return {{{{LowerHalfChar, fg, bg}, {UpperHalfChar, bg, fg}}}, 2};
    if (ch == LeftHalfChar) return {{{{LeftHalfChar, fg, bg}, {RightHalfChar, bg, fg}}}, 2};
    return {{{{ch, fg, bg}, {ch, fg, bg}}}, 1};
}

int RenderingBytes(const Rendering& r, int penFg, int penBg) {
    return ColourChangeBytes(r.foreground, r.background, penFg, penBg) +
           static_cast<int>(Cp437Utf8[r.character].size());
}

// The rendering that costs the fewest bytes with the current pen. Ties are
// not broken by looking ahead: on the plasma that saves a fifth of a
// percent of the bytes for a tenth more time.
Rendering ChooseRendering(Look look) {
    const Renderings r = RenderingsOf(look);
    if (r.count == 1) return r.option[0];
    const int bytes0 = RenderingBytes(r.option[0], PenForeground, PenBackground);
    const int bytes1 = RenderingBytes(r.option[1], PenForeground, PenBackground);
    return bytes1 < bytes0 ? r.option[1] : r.option[0];
}

// The rendering that redraws a cell as it is without a colour change, if
// any: its glyph bytes, or -1.
int ReprintChoice(Look look, Rendering& chosen) {
    const Renderings r = RenderingsOf(look);
    int best = -1;
    for (int i = 0; i < r.count; ++i) {
        if (ColourChangeBytes(r.option[i].foreground, r.option[i].background, PenForeground, PenBackground) != 0) {
            continue;
        }
        const int bytes = static_cast<int>(Cp437Utf8[r.option[i].character].size());
        if (best < 0 || bytes < best) {
            best = bytes;
            chosen = r.option[i];
        }
    }
    return best;
}

// ---- reaching a cell ----

// Gets the cursor to frame cell (row, column) before printing it, either by
// moving or, when cheaper, by reprinting the few unchanged cells in between
// with the current colours.
void ReachCell(int row, int column) {
    const int termRow = Screen.originRow + row;
    const int termColumn = Screen.originColumn + column;
    constexpr int MaxGap = 4;
    const int gap = termColumn - At.column;
    const int firstGapColumn = At.column - Screen.originColumn;
    if (At.known && !At.pendingWrap && At.row == termRow && gap > 0 && gap <= MaxGap && firstGapColumn >= 0) {
        const int base = row * FrameStride;
        std::array<Rendering, MaxGap> reprint;
        int bytes = 0;
        for (int c = firstGapColumn; c < column && bytes >= 0; ++c) {
            const int cell = ReprintChoice(Shown[base + c], reprint[c - firstGapColumn]);
            bytes = cell < 0 ? -1 : bytes + cell;
        }
        if (bytes >= 0 && bytes < PlanMove(At, termRow, termColumn, true).bytes) {
            for (int i = 0; i < gap; ++i) Append(Out, Cp437Utf8[reprint[i].character]);
            At.column = termColumn;
            return;
        }
    }
    MoveCursor(Out, At, termRow, termColumn, true);
}

// ---- blank runs ----

// At a changed blank cell: when erasing the run of blanks it starts (ECH, or
// EL up to the row's end) is cheaper than printing it, erase it and return
// the cells done; otherwise 0. checkedUntil is set past the run, so a run is
// weighed once.
int TryErase(int row, int column, int& checkedUntil) {
    const int base = row * FrameStride;
    const Look look = Wanted[base + column];
    const int colour = BackgroundOf(look);
    int end = column;
    int changed = 0;
    int lastChanged = column;
    while (end < Screen.visibleColumns && Wanted[base + end] == look) {
        if (Shown[base + end] != look) {
            ++changed;
            lastChanged = end;
        }
        ++end;
    }
    checkedUntil = end;
    constexpr int MinChanged = 3;
    if (changed < MinChanged) return 0;

    // EL also blanks whatever lies right of the frame: fine when nothing
    // does, or when that border already has this colour.
    const bool toLineEnd = end == Screen.visibleColumns &&
                           (Screen.originColumn + Screen.visibleColumns == Screen.terminalColumns ||
                            colour == BorderColour);
    const int span = toLineEnd ? end - column : lastChanged + 1 - column;
    const int colourBytes = ColourChangeBytes(-1, colour, PenForeground, PenBackground);
    const int eraseBytes = toLineEnd ? static_cast<int>(escape::EraseToLineEnd.size())
                                     : escape::EraseCharactersBytes(span) + escape::RelativeMoveBytes(span);
    const int printBytes = PenBackground == colour ? changed
                           : PenForeground == colour ? 3 * changed
                                                     : colourBytes + changed;
    if (colourBytes + eraseBytes >= printBytes) return 0;

    MoveCursor(Out, At, Screen.originRow + row, Screen.originColumn + column, false);
    SetColours(-1, colour);
    if (toLineEnd) {
        Append(Out, escape::EraseToLineEnd);
    } else {
        escape::AppendEraseCharacters(Out, span);
    }
    for (int c = column; c < column + span; ++c) Shown[base + c] = look;
    return span;
}

// ---- scrolling ----

// A row's looks hashed eight bytes at a time (rows are whole words).
std::uint64_t RowHash(const std::array<Look, FrameLooks>& looks, int row) {
    static_assert(FrameStride % 4 == 0);
    std::uint64_t hash = static_cast<std::uint64_t>(Screen.visibleColumns);
    const Look* first = looks.data() + row * FrameStride;
    int c = 0;
    for (; c + 4 <= Screen.visibleColumns; c += 4) {
        std::uint64_t word;
        std::memcpy(&word, first + c, sizeof word);
        hash = (hash ^ word) * 0x9e3779b97f4a7c15ull;
        hash ^= hash >> 29;
    }
    for (; c < Screen.visibleColumns; ++c) hash = (hash ^ first[c]) * 0x9e3779b97f4a7c15ull;
    return hash;
}

struct Scroll {
    int rows = 0;  // > 0: content moves up (SU), < 0: down (SD)
    int top = 0;   // scroll region, frame rows
    int bottom = 0;
    int gain = 0;  // bytes of drawing that the scroll saves (an estimate)
};

// Sets of cells of a frame row, bit c for column c.
constexpr int MaskWords = (FrameStride + 63) / 64;
using CellMask = std::array<std::uint64_t, MaskWords>;

// The cells where two rows of looks differ, four looks at a time: the high
// bit of each 16-bit lane of (x ^ y) is made to say "this lane is not zero".
CellMask DifferingCells(const Look* a, const Look* b) {
    CellMask mask{};
    const int columns = Screen.visibleColumns;
    int c = 0;
    for (; c + 4 <= columns; c += 4) {
        std::uint64_t x, y;
        std::memcpy(&x, a + c, sizeof x);
        std::memcpy(&y, b + c, sizeof y);
        const std::uint64_t d = x ^ y;
        const std::uint64_t high = (((d & 0x7fff7fff7fff7fffull) + 0x7fff7fff7fff7fffull) | d) & 0x8000800080008000ull;
        const std::uint64_t lanes = (high >> 15 | high >> 30 | high >> 45 | high >> 60) & 15;
        mask[c >> 6] |= lanes << (c & 63);
    }
    for (; c < columns; ++c) {
        if (a[c] != b[c]) mask[c >> 6] |= 1ull << (c & 63);
    }
    return mask;
}

// Per frame row: the cells whose wanted glyph takes two or more UTF-8 bytes,
// and three.
std::array<CellMask, ScreenRows> LongGlyphs;
std::array<CellMask, ScreenRows> ThreeByteGlyphs;

// Roughly the bytes that draw wanted row `row` over a row whose looks differ
// in `differing`: each differing cell's glyph, and a cursor motion before
// each run of them. (Colours are left out: they cost about the same
// whichever row the cells are drawn over.)
int DrawCost(int row, const CellMask& differing) {
    constexpr int MotionBytes = 3;
    int cost = 0;
    std::uint64_t carry = 0;
    for (int w = 0; w < MaskWords; ++w) {
        const std::uint64_t d = differing[w];
        const std::uint64_t runStarts = d & ~(d << 1 | carry);
        carry = d >> 63;
        cost += std::popcount(d) + std::popcount(d & LongGlyphs[row][w]) + std::popcount(d & ThreeByteGlyphs[row][w]) +
                MotionBytes * std::popcount(runStarts);
    }
    return cost;
}

int DrawCost(int wantedRow, int shownRow) {
    return DrawCost(wantedRow,
                    DifferingCells(Wanted.data() + wantedRow * FrameStride, Shown.data() + shownRow * FrameStride));
}

// Per frame row: its draw cost where it stands now, and over a fresh blank
// row of the colour that a scroll brings in.
std::array<int, ScreenRows> CostInPlace;
std::array<int, ScreenRows> CostWhenFresh;
std::array<Look, FrameStride> FreshRow;

// The best scroll region for one shift (row r then shows what row r + shift
// shows now), weighed in bytes: the rows it moves save their draw cost in
// place less their cost over the row they get; the rows the shift brings in
// come blank and count the same way. For each end of the moved band the best
// start is the one with the smallest running sum before it.
Scroll BestRegionForShift(int shift) {
    const int rows = Screen.visibleRows;
    const int count = shift > 0 ? shift : -shift;
    std::array<int, ScreenRows> moved{};
    std::array<int, ScreenRows> fresh{};
    for (int r = 0; r < rows; ++r) {
        const int from = r + shift;
        moved[r] = from >= 0 && from < rows ? CostInPlace[r] - DrawCost(r, from) : 0;
        fresh[r] = CostInPlace[r] - CostWhenFresh[r];
    }
    Scroll best;
    if (shift > 0) {
        // Region top..last + count: rows top..last move, the count rows
        // after them come in blank.
        int prefix = 0, smallest = 0, smallestAt = 0, freshGain = 0;
        for (int r = 1; r <= count; ++r) freshGain += fresh[r];
        for (int last = 0; last + count < rows; ++last) {
            if (last > 0) freshGain += fresh[last + count] - fresh[last];
            prefix += moved[last];
            const int gain = prefix - smallest + freshGain;
            if (gain > best.gain) best = {shift, smallestAt, last + count, gain};
            if (prefix < smallest) {
                smallest = prefix;
                smallestAt = last + 1;
            }
        }
    } else {
        // Region first - count..bottom: the count rows before `first` come
        // in blank, rows first..bottom move. The mirror of the above.
        int suffix = 0, smallest = 0, smallestAt = rows - 1, freshGain = 0;
        for (int r = rows - 1 - count; r <= rows - 2; ++r) freshGain += fresh[r];
        for (int first = rows - 1; first - count >= 0; --first) {
            if (first < rows - 1) freshGain += fresh[first - count] - fresh[first];
            suffix += moved[first];
            const int gain = suffix - smallest + freshGain;
            if (gain > best.gain) best = {shift, first - count, smallestAt, gain};
            if (suffix < smallest) {
                smallest = suffix;
                smallestAt = first - 1;
            }
        }
    }
    return best;
}

// Sends the scroll and moves the model's rows with it.
void ApplyScroll(const Scroll& best) {
    // New rows take the current background across the terminal's whole
    // width: with a border beside the frame that must be the border colour.
    if (Screen.visibleColumns < Screen.terminalColumns || PenBackground < 0) SetColours(-1, BorderColour);
    const int top = Screen.originRow + best.top;
    const int bottom = Screen.originRow + best.bottom;
    const bool wholeScreen = top == 0 && bottom == Screen.terminalRows - 1;
    if (!wholeScreen) escape::AppendScrollRegion(Out, top, bottom);
    const int count = best.rows > 0 ? best.rows : -best.rows;
    if (best.rows > 0) {
        escape::AppendScrollUp(Out, count);
    } else {
        escape::AppendScrollDown(Out, count);
    }
    if (!wholeScreen) Append(Out, escape::ResetScrollRegion);
    // Setting or resetting the region homes the cursor; a scroll alone leaves
    // it, but a pending wrap is not worth trusting across it.
    At = wholeScreen ? Cursor{} : Cursor{0, 0, true, false};

    const Look fresh = BlankLook(PenBackground);
    if (best.rows > 0) {
        for (int r = best.top; r <= best.bottom; ++r) {
            for (int c = 0; c < Screen.visibleColumns; ++c) {
                Shown[r * FrameStride + c] = r + count <= best.bottom ? Shown[(r + count) * FrameStride + c] : fresh;
            }
        }
    } else {
        for (int r = best.bottom; r >= best.top; --r) {
            for (int c = 0; c < Screen.visibleColumns; ++c) {
                Shown[r * FrameStride + c] = r - count >= best.top ? Shown[(r - count) * FrameStride + c] : fresh;
            }
        }
    }
}

// Scrolls part of the screen with SU/SD inside a scroll region when that
// saves more bytes of drawing than it costs.
void ScrollIfWorthIt() {
    const bool border = Screen.visibleColumns < Screen.terminalColumns || PenBackground < 0;
    FreshRow.fill(BlankLook(border ? BorderColour : PenBackground));
    int changedCost = 0;
    for (int r = 0; r < Screen.visibleRows; ++r) {
        const Look* wanted = Wanted.data() + r * FrameStride;
        for (int w = 0; w < MaskWords; ++w) {
            std::uint64_t longGlyphs = 0, threeByteGlyphs = 0;
            const int end = std::min(Screen.visibleColumns, 64 * w + 64);
            for (int c = 64 * w; c < end; ++c) {
                const std::uint64_t extra = GlyphBytes[CharacterOf(wanted[c])] - 1u;  // 0, 1 or 2
                longGlyphs |= (extra != 0 ? 1ull : 0ull) << (c & 63);
                threeByteGlyphs |= (extra >> 1) << (c & 63);
            }
            LongGlyphs[r][w] = longGlyphs;
            ThreeByteGlyphs[r][w] = threeByteGlyphs;
        }
        CostInPlace[r] = DrawCost(r, r);
        CostWhenFresh[r] = DrawCost(r, DifferingCells(wanted, FreshRow.data()));
        changedCost += CostInPlace[r];
    }
    // Setting up a region and scrolling costs about as many bytes as this.
    constexpr int MinGain = 14;
    if (changedCost < MinGain) return;

    // Shifts worth weighing: one row either way, where pictures that move or
    // ripple match in part, and any shift that brings a changed row to a row
    // the screen shows whole somewhere else.
    for (int r = 0; r < Screen.visibleRows; ++r) {
        WantedRowHash[r] = RowHash(Wanted, r);
        ShownRowHash[r] = RowHash(Shown, r);
    }
    std::array<bool, 2 * ScreenRows> candidate{};
    candidate[ScreenRows + 1] = true;
    candidate[ScreenRows - 1] = true;
    for (int r = 0; r < Screen.visibleRows; ++r) {
        if (WantedRowHash[r] == ShownRowHash[r]) continue;
        for (int s = 0; s < Screen.visibleRows; ++s) {
            if (WantedRowHash[r] == ShownRowHash[s]) candidate[s - r + ScreenRows] = true;
        }
    }
    Scroll best;
    for (int shift = 1 - Screen.visibleRows; shift < Screen.visibleRows; ++shift) {
        if (shift == 0 || !candidate[shift + ScreenRows]) continue;
        const Scroll s = BestRegionForShift(shift);
        if (s.gain > best.gain || (s.gain == best.gain && s.gain > 0 && std::abs(s.rows) < std::abs(best.rows))) best = s;
    }
    if (best.gain >= MinGain) ApplyScroll(best);
}

// ---- whole frames ----

// Clears the screen to the border colour, which the model then shows
// everywhere, and writes the too-small message where it applies.
void StartFullRedraw() {
    Append(Out, escape::ResetScrollRegion);
    Append(Out, escape::ResetAttributes);
    PenForeground = -1;
    PenBackground = -1;
    SetColours(-1, BorderColour);
    Append(Out, escape::ClearScreen);
    At = {0, 0, true, false};
    for (int r = 0; r < Screen.visibleRows; ++r) {
        for (int c = 0; c < Screen.visibleColumns; ++c) Shown[r * FrameStride + c] = BlankLook(BorderColour);
    }
    if (Screen.tooSmall) {
        MoveCursor(Out, At, Screen.terminalRows - 1, 0, false);
        SetColours(MessageForeground, MessageBackground);
        AppendSizeMessage(Out, Screen, FrameColumns(Width), ScreenRows);
        At = Cursor{};  // possibly at a pending wrap in the bottom corner
    }
    ModelValid = true;
}

void DrawChangedCells() {
    for (int row = 0; row < Screen.visibleRows; ++row) {
        const int base = row * FrameStride;
        int checkedUntil = 0;
        int column = 0;
        for (;;) {
            while (column < Screen.visibleColumns && Wanted[base + column] == Shown[base + column]) ++column;
            if (column >= Screen.visibleColumns) break;
            const Look look = Wanted[base + column];
            if (IsBlankLook(look) && column >= checkedUntil) {
                const int erased = TryErase(row, column, checkedUntil);
                if (erased > 0) {
                    column += erased;
                    continue;
                }
            }
            ReachCell(row, column);
            const Rendering r = ChooseRendering(look);
            SetColours(r.foreground, r.background);
            Append(Out, Cp437Utf8[r.character]);
            AdvancePastGlyph(At, Screen.terminalColumns);
            Shown[base + column] = look;
            ++column;
        }
    }
}

}  // namespace

Look LookOf(display::ConsoleCell cell) { return LookOfCell(cell); }

// Declared first: otherwise ResetEncoder would call the encoder of now's
// ForgetScreen, from the enclosing namespace, and never redraw.
void ForgetScreen();

void ResetEncoder(const Layout& layout, bool truecolor, CellWidth width) {
    Screen = layout;
    Truecolor = truecolor;
    Width = width;
    PrepareColourSequences();
    ForgetScreen();
}

void ForgetScreen() {
    ModelValid = false;
    At = Cursor{};
    PenForeground = -1;
    PenBackground = -1;
}

std::string_view EncodeFrame(const display::ConsoleCell* cells) {
    Out.length = 0;
    Out.overflowed = false;
    Append(Out, escape::BeginSynchronized);
    const std::size_t emptyLength = Out.length;
    if (!ModelValid) StartFullRedraw();

    bool changed = false;
    for (int r = 0; r < Screen.visibleRows; ++r) {
        const display::ConsoleCell* source = cells + r * ScreenColumns;
        Look* wanted = Wanted.data() + r * FrameStride;
        if (Width == CellWidth::Wide) {
            for (int c = 0; c < Screen.visibleColumns; c += 2) {
                const display::ConsoleCell cell = source[c / 2];
                const WideGlyph glyph = WideGlyphs[cell.character];
                wanted[c] = LookOfCell({glyph.left, cell.attribute});
                if (c + 1 < Screen.visibleColumns) wanted[c + 1] = LookOfCell({glyph.right, cell.attribute});
            }
        } else {
            for (int c = 0; c < Screen.visibleColumns; ++c) wanted[c] = LookOfCell(source[c]);
        }
        const Look* shown = Shown.data() + r * FrameStride;
        for (int c = 0; c < Screen.visibleColumns && !changed; ++c) changed = wanted[c] != shown[c];
    }
    if (!changed && Out.length == emptyLength) return {};
    if (changed) {
        ScrollIfWorthIt();
        DrawChangedCells();
    }
    Append(Out, escape::EndSynchronized);
    if (Out.overflowed) {
        ForgetScreen();
        return {};
    }
    return View(Out);
}

}  // namespace platform::terminal::before
