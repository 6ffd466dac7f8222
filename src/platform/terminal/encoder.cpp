// How a frame becomes bytes, all rules in this file:
//  - The frame is a grid of terminal cells: one per console cell, or two in
//    wide cells, filled from the WideGlyphs table (wide_cells.h). Every rule
//    below works on terminal cells and is the same in both widths.
//  - Every cell is reduced to its Look (encoder.h); a cell whose Look is what
//    the model says the screen shows is not sent. A frame with no such cell
//    sends nothing at all.
//  - After a reset (start, resize, resume) the screen is cleared to the
//    border colour first, and the model starts from that.
//  - A band of rows that the screen shows, whole or in part, a few rows up or
//    down is moved there with SU/SD inside a scroll region (DECSTBM) when
//    that saves more bytes of drawing than it costs. The saving is weighed
//    row by row as the changed glyphs' bytes plus a cursor motion per run
//    of changed cells; shifts of one row either way are always weighed,
//    others only where some changed row matches a shown row exactly.
//  - The changed cells are drawn along the cheapest path a dynamic
//    programme over the changed rows finds (SearchRow): which cells to
//    print in which of their equivalent renderings and colour orders, which
//    runs of a blank to erase (ECH, or EL to the row's end), which unchanged
//    cells to jump over (CUF) and which, across a gap of a few, to reprint.
//    The pen a row ends with, and where the cursor then has to go, is
//    weighed with the rows after it. A colour change sends only what
//    changed, both colours in one SGR.
//  - REP is never used: tmux 3.3 ignores it after a UTF-8 glyph.
#include "platform/terminal/encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/terminal/cp437.h"
#include "platform/terminal/cursor_motion.h"
#include "platform/terminal/escapes.h"
#include "platform/terminal/wide_cells.h"

namespace platform::terminal {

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

// LookOfCell for a row of cells: eight at a time where SSE2 is there, each
// 16-bit lane a cell (character in the low byte, attribute in the high).
void LooksOfCellRow(const display::ConsoleCell* cells, Look* looks, int count) {
    static_assert(sizeof(display::ConsoleCell) == 2);
    int c = 0;
#if defined(__SSE2__)
    const auto splat = [](int v) { return _mm_set1_epi16(static_cast<short>(v)); };
    const __m128i low4 = splat(15);
    for (; c + 8 <= count; c += 8) {
        const __m128i cell = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + c));
        const __m128i ch = _mm_and_si128(cell, splat(0xff));
        const __m128i fg = _mm_and_si128(_mm_srli_epi16(cell, 8), low4);
        const __m128i bg = _mm_srli_epi16(cell, 12);
        const __m128i full = _mm_cmpeq_epi16(ch, splat(FullBlockChar));
        const __m128i blank = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(ch, splat(0)), _mm_cmpeq_epi16(ch, splat(32))),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(ch, splat(255)), full), _mm_cmpeq_epi16(fg, bg)));
        // A full block is a blank in its foreground.
        const __m128i blankColour = _mm_or_si128(_mm_and_si128(full, fg), _mm_andnot_si128(full, bg));
        const __m128i blankLook =
            _mm_or_si128(splat(32 << 8), _mm_or_si128(_mm_slli_epi16(blankColour, 4), blankColour));
        // Upper and right half blocks become their opposite halves with the
        // colours swapped.
        const __m128i upper = _mm_cmpeq_epi16(ch, splat(UpperHalfChar));
        const __m128i right = _mm_cmpeq_epi16(ch, splat(RightHalfChar));
        const __m128i swap = _mm_or_si128(upper, right);
        const __m128i character = _mm_sub_epi16(
            ch, _mm_or_si128(_mm_and_si128(upper, splat(UpperHalfChar - LowerHalfChar)),
                             _mm_and_si128(right, splat(RightHalfChar - LeftHalfChar))));
        const __m128i high = _mm_or_si128(_mm_and_si128(swap, fg), _mm_andnot_si128(swap, bg));
        const __m128i low = _mm_or_si128(_mm_and_si128(swap, bg), _mm_andnot_si128(swap, fg));
        const __m128i look =
            _mm_or_si128(_mm_slli_epi16(character, 8), _mm_or_si128(_mm_slli_epi16(high, 4), low));
        const __m128i result = _mm_or_si128(_mm_and_si128(blank, blankLook), _mm_andnot_si128(blank, look));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(looks + c), result);
    }
#endif
    for (; c < count; ++c) looks[c] = LookOfCell(cells[c]);
}

// UTF-8 length of each character's glyph.
const std::array<std::uint8_t, 256> GlyphBytes = [] {
    std::array<std::uint8_t, 256> bytes{};
    for (int c = 0; c < 256; ++c) bytes[c] = static_cast<std::uint8_t>(Cp437Utf8[c].size());
    return bytes;
}();

// The glyphs again, each in four bytes, so that sending one copies a fixed
// four bytes and moves on by its length.
const std::array<std::array<char, 4>, 256> PaddedGlyphs = [] {
    std::array<std::array<char, 4>, 256> glyphs{};
    for (int c = 0; c < 256; ++c) std::memcpy(glyphs[c].data(), Cp437Utf8[c].data(), Cp437Utf8[c].size());
    return glyphs;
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

// Appends `size` bytes of a piece that can be read `readable` bytes far: a
// copy of that fixed size compiles to a few moves, where a copy of any size
// loops or calls. Falls back on Append near the buffer's end.
template <std::size_t readable>
inline void AppendPiece(const char* bytes, std::size_t size) {
    if (size <= readable && Out.capacity - Out.length >= readable) {
        std::memcpy(Out.data + Out.length, bytes, readable);
        Out.length += size;
    } else {
        Append(Out, std::string_view(bytes, size));
    }
}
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
// The longest of them: any pen is this many bytes from any other.
int LargestColourChange = 0;
// Their lengths alone, for the search.
std::array<std::uint8_t, 16> ForegroundBytes;
std::array<std::uint8_t, 16> BackgroundBytes;
std::array<std::uint8_t, 256> BothBytes;

ColourSequence MakeColourSequence(int foreground, int background) {
    ColourSequence sequence{};
    ByteBuffer out = MakeByteBuffer(sequence.bytes);
    escape::AppendColours(out, foreground, background, Truecolor);
    sequence.length = static_cast<std::uint8_t>(out.length);
    return sequence;
}

void PrepareColourSequences() {
    LargestColourChange = 0;
    for (int fg = 0; fg < 16; ++fg) {
        ForegroundChange[fg] = MakeColourSequence(fg, -1);
        BackgroundChange[fg] = MakeColourSequence(-1, fg);
        ForegroundBytes[fg] = ForegroundChange[fg].length;
        BackgroundBytes[fg] = BackgroundChange[fg].length;
        for (int bg = 0; bg < 16; ++bg) {
            BothChange[fg * 16 + bg] = MakeColourSequence(fg, bg);
            BothBytes[fg * 16 + bg] = BothChange[fg * 16 + bg].length;
            LargestColourChange = std::max<int>(LargestColourChange, BothChange[fg * 16 + bg].length);
        }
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

void SetColours(int foreground, int background) {
    const ColourSequence* change = ColourChange(foreground, background, PenForeground, PenBackground);
    if (change == nullptr) return;
    AppendPiece<16>(change->bytes.data(), change->length);
    if (foreground >= 0) PenForeground = foreground;
    if (background >= 0) PenBackground = background;
}

// ---- rows compared ----

// Sets of cells of a frame row, bit c for column c.
constexpr int MaskWords = (FrameStride + 63) / 64;
using CellMask = std::array<std::uint64_t, MaskWords>;

// The cells where two rows of looks differ: sixteen looks at a time where
// SSE2 is there, then four at a time, where the high bit of each 16-bit lane
// of (x ^ y) is made to say "this lane is not zero".
CellMask DifferingCells(const Look* a, const Look* b) {
    CellMask mask{};
    const int columns = Screen.visibleColumns;
    int c = 0;
#if defined(__SSE2__)
    for (; c + 16 <= columns; c += 16) {
        const auto load = [](const Look* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
        const __m128i equal = _mm_packs_epi16(_mm_cmpeq_epi16(load(a + c), load(b + c)),
                                              _mm_cmpeq_epi16(load(a + c + 8), load(b + c + 8)));
        const std::uint64_t lanes = ~static_cast<std::uint64_t>(_mm_movemask_epi8(equal)) & 0xffff;
        mask[c >> 6] |= lanes << (c & 63);
    }
#endif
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

// ---- the ways of drawing a look ----

struct Rendering {
    int character;
    int foreground;  // -1: any
    int background;  // -1: any
};

// A look's first rendering is itself (a blank as a space in its colour);
// the other, where there is one, is the same picture the other way round:
// a blank as a full block, a half block as its opposite half with the
// colours swapped.
Rendering RenderingOf(Look look, bool other) {
    const int ch = CharacterOf(look), fg = ForegroundOf(look), bg = BackgroundOf(look);
    if (!other) return ch == 32 ? Rendering{32, -1, bg} : Rendering{ch, fg, bg};
    if (ch == 32) return {FullBlockChar, bg, -1};
    return {ch == LowerHalfChar ? UpperHalfChar : RightHalfChar, bg, fg};
}

// ---- drawing the changed rows: the cheapest way through them ----

// The changed rows are drawn along the cheapest path a dynamic programme
// over the whole frame finds. At each column boundary of a changed row the
// states are the pens (colour pairs) the cursor can stand there with, each
// at the fewest bytes that reach it. From a boundary before a changed cell
// the path prints the cell in one of its renderings or, at a blank, erases
// the run of that blank (ECH, or EL to the row's end) and moves on to the
// next changed cell; before an unchanged cell it moves to the next changed
// one (CUF) or, across a short gap, reprints the cell in any rendering. A
// row's finished states carry their pens, and the motion to the next
// changed row's first changed cell, into that row's start: how a row ends
// is chosen for what the next one needs. Only states within one colour
// change of the cheapest are kept, and at most MaxStates of them.
// The search works on one row's boundaries at a time, small enough to stay
// in the first-level cache; each boundary's states, once final, leave only
// how they were reached in the frame's trail, from which the path is read
// back.
constexpr int MaxStates = 6;
constexpr int MaxGap = 4;

enum class Step : std::uint8_t { Start, Print, PrintOther, Jump, Erase, EraseToEnd };

// How a state was reached: all that the path keeps of it.
struct TrailStep {
    std::int32_t back;  // the trail entry of the state it came from; -1 none
    std::uint8_t from;  // the boundary it came from (Start: none)
    std::uint8_t span;  // Erase: cells erased
    Step step;
};

struct PathState {
    std::int32_t cost;
    std::uint16_t pen;  // foreground | background << 8, 0xff unknown
    TrailStep how;
};
static_assert(FrameStride + 1 <= 255, "boundaries and spans fit a byte");

constexpr std::uint16_t PenOf(int foreground, int background) {
    return static_cast<std::uint16_t>((foreground & 0xff) | (background & 0xff) << 8);
}
constexpr int ForegroundOfPen(std::uint16_t pen) { return pen & 0xff; }
constexpr int BackgroundOfPen(std::uint16_t pen) { return pen >> 8; }
constexpr int UnknownColour = 0xff;

struct Boundary {
    std::array<PathState, MaxStates> state;
    int count;
    int trail;  // the trail entry of state[0] once final; the others follow it
};

// The row being searched: boundaries 0..visible columns, then the row's end
// (states whose row is done) after them.
constexpr int RowBoundaries = FrameStride + 2;
std::array<Boundary, RowBoundaries> Bounds;
// The end of the changed row searched last, where the next one starts.
Boundary RowEnd;

// How each final state of the frame was reached; a row's part starts with
// its Start.
std::array<TrailStep, ScreenRows * RowBoundaries * MaxStates> Trail;
int TrailLength = 0;

// Makes a boundary's states final: whatever is reached from them points
// back to their trail entries.
inline void Record(Boundary& at) {
    at.trail = TrailLength;
    for (int k = 0; k < at.count; ++k) Trail[TrailLength++] = at.state[k].how;
}
// Per changed frame row: its first changed column.
std::array<std::int16_t, ScreenRows> FirstChanged;
// The changed rows in order.
std::array<std::int16_t, ScreenRows> ChangedRows;
// The changed cells of the row being searched.
CellMask ChangedCells;

// The first changed column at or after `column`, or the visible columns.
inline int NextChanged(int column) {
    const int columns = Screen.visibleColumns;
    if (column >= columns) return columns;
    int word = column >> 6;
    std::uint64_t bits = ChangedCells[word] >> (column & 63) << (column & 63);
    while (bits == 0) {
        if (++word == MaskWords) return columns;
        bits = ChangedCells[word];
    }
    return std::min(columns, 64 * word + std::countr_zero(bits));
}

// The bytes of the colour changes to one pen (fg, bg): by which of the two
// colours differ, bit 0 the foreground and bit 1 the background.
struct ChangesTo {
    std::uint16_t pen;
    std::array<int, 4> bytes;
};

inline ChangesTo ChangesToPen(int fg, int bg) {
    return {PenOf(fg, bg), {0, ForegroundBytes[fg], BackgroundBytes[bg], BothBytes[fg * 16 + bg]}};
}

inline int ChangeBytes(const ChangesTo& to, std::uint16_t from) {
    const unsigned differ = from ^ to.pen;
    return to.bytes[((differ & 0xff) != 0 ? 1 : 0) | ((differ >> 8) != 0 ? 2 : 0)];
}

// Keeps the candidate if its pen is new there (in place of the dearest
// state, the first of them, when the boundary is full) or if it reaches its
// pen more cheaply.
[[gnu::always_inline]] inline void Offer(Boundary& to, const PathState& candidate) {
    for (int i = 0; i < to.count; ++i) {
        PathState& s = to.state[i];
        if (s.pen == candidate.pen) {
            if (candidate.cost < s.cost) s = candidate;
            return;
        }
    }
    if (to.count < MaxStates) {
        to.state[to.count++] = candidate;
        return;
    }
    int worst = 0;
    for (int i = 1; i < MaxStates; ++i) {
        if (to.state[i].cost > to.state[worst].cost) worst = i;
    }
    if (candidate.cost < to.state[worst].cost) to.state[worst] = candidate;
}

// A rendering that sets both colours leaves one pen whatever the state, so
// only the cheapest way to it is offered.
[[gnu::always_inline]] inline void OfferFixedPen(const Boundary& here, int b, Boundary& to, int fg, int bg, int bytes,
                                                 Step step) {
    const ChangesTo changes = ChangesToPen(fg, bg);
    int best = here.state[0].cost + ChangeBytes(changes, here.state[0].pen);
    int from = 0;
    for (int k = 1; k < here.count; ++k) {
        const PathState& s = here.state[k];
        const int cost = s.cost + ChangeBytes(changes, s.pen);
        if (cost < best) {
            best = cost;
            from = k;
        }
    }
    Offer(to, {best + bytes, changes.pen, {here.trail + from, static_cast<std::uint8_t>(b), 0, step}});
}

// Both renderings of the wanted look at column b, from the states there.
void OfferRenderings(const Boundary& here, int b, Look look, Boundary& to) {
    const int ch = CharacterOf(look), fg = ForegroundOf(look), bg = BackgroundOf(look);
    if (ch == 32) {
        // A space keeps the foreground, a full block the background. The
        // spaces' pens share their background: one whose foreground costs
        // no less to set from the cheapest of them than it saves is never
        // better, whatever follows (and the blocks' the same way round).
        const int blockBytes = GlyphBytes[FullBlockChar];
        std::array<int, MaxStates> spaceCost, blockCost;
        int cheapestSpace = INT32_MAX, cheapestBlock = INT32_MAX;
        for (int k = 0; k < here.count; ++k) {
            const PathState& s = here.state[k];
            spaceCost[k] = s.cost + 1 + (BackgroundOfPen(s.pen) == bg ? 0 : BackgroundBytes[bg]);
            blockCost[k] = s.cost + blockBytes + (ForegroundOfPen(s.pen) == bg ? 0 : ForegroundBytes[bg]);
            cheapestSpace = std::min(cheapestSpace, spaceCost[k]);
            cheapestBlock = std::min(cheapestBlock, blockCost[k]);
        }
        for (int k = 0; k < here.count; ++k) {
            const PathState& s = here.state[k];
            const int back = here.trail + k;
            const auto from = static_cast<std::uint8_t>(b);
            const int penFg = ForegroundOfPen(s.pen), penBg = BackgroundOfPen(s.pen);
            if (spaceCost[k] - cheapestSpace < (penFg == UnknownColour ? 1 : ForegroundBytes[penFg])) {
                Offer(to, {spaceCost[k], PenOf(penFg, bg), {back, from, 0, Step::Print}});
            }
            if (blockCost[k] - cheapestBlock < (penBg == UnknownColour ? 1 : BackgroundBytes[penBg])) {
                Offer(to, {blockCost[k], PenOf(bg, penBg), {back, from, 0, Step::PrintOther}});
            }
        }
        return;
    }
    if (ch != LowerHalfChar && ch != LeftHalfChar) {
        OfferFixedPen(here, b, to, fg, bg, GlyphBytes[ch], Step::Print);
        return;
    }
    if (to.count > 0) {
        OfferFixedPen(here, b, to, fg, bg, GlyphBytes[ch], Step::Print);
        OfferFixedPen(here, b, to, bg, fg, GlyphBytes[ch == LowerHalfChar ? UpperHalfChar : RightHalfChar],
                      Step::PrintOther);
        return;
    }
    // The commonest cell, a half block, into a boundary nothing has reached
    // yet: its two renderings leave two different pens, both kept.
    const ChangesTo straight = ChangesToPen(fg, bg), swapped = ChangesToPen(bg, fg);
    int bestStraight = INT32_MAX, bestSwapped = INT32_MAX, fromStraight = 0, fromSwapped = 0;
    for (int k = 0; k < here.count; ++k) {
        const PathState& s = here.state[k];
        const int costStraight = s.cost + ChangeBytes(straight, s.pen);
        const int costSwapped = s.cost + ChangeBytes(swapped, s.pen);
        if (costStraight < bestStraight) {
            bestStraight = costStraight;
            fromStraight = k;
        }
        if (costSwapped < bestSwapped) {
            bestSwapped = costSwapped;
            fromSwapped = k;
        }
    }
    const int glyph = GlyphBytes[ch];  // both halves are as long
    const auto from = static_cast<std::uint8_t>(b);
    to.state[0] = {bestStraight + glyph, straight.pen, {here.trail + fromStraight, from, 0, Step::Print}};
    to.state[1] = {bestSwapped + glyph, swapped.pen, {here.trail + fromSwapped, from, 0, Step::PrintOther}};
    to.count = 2;
}

// Drops the states more than one colour change dearer than the cheapest:
// the cheapest reaches any pen for that.
inline void Prune(Boundary& at) {
    int cheapest = at.state[0].cost;
    for (int i = 1; i < at.count; ++i) cheapest = std::min(cheapest, at.state[i].cost);
    int kept = 0;
    for (int i = 0; i < at.count; ++i) {
        if (at.state[i].cost > cheapest + LargestColourChange) continue;
        if (kept != i) at.state[kept] = at.state[i];
        ++kept;
    }
    at.count = kept;
}

// Moves every state of boundary b on by a step to boundary `to`, at extra
// bytes and with the background changed to `background` (or kept: -1).
void OfferMoves(const Boundary& here, int b, Boundary& to, int bytes, Step step, int span, int background) {
    for (int k = 0; k < here.count; ++k) {
        const PathState& s = here.state[k];
        PathState next = s;
        if (background >= 0) {
            next.cost += BackgroundOfPen(s.pen) == background ? 0 : BackgroundBytes[background];
            next.pen = PenOf(ForegroundOfPen(s.pen), background);
        }
        next.cost += bytes;
        next.how = {here.trail + k, static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(span), step};
        Offer(to, next);
    }
}

// Bytes that move the cursor from column b of the row (where a row's path
// leaves it) to the first changed cell of frame row `next`; none if no
// row follows.
int MoveToNextRow(int termRow, int b, int next) {
    if (next < 0) return 0;
    Cursor cursor{termRow, Screen.originColumn + b, true, false};
    if (cursor.column >= Screen.terminalColumns) cursor = {termRow, Screen.terminalColumns - 1, true, true};
    return PlanMove(cursor, Screen.originRow + next, Screen.originColumn + FirstChanged[next], true).bytes;
}

// The search over changed row `row`, starting from the end states of the
// changed row before it (RowEnd; for the first, from the terminal's cursor
// and pen) and ending with the motion to the changed row after it.
void SearchRow(int row, bool firstRow, int next) {
    const int base = row * FrameStride;
    const int columns = Screen.visibleColumns;
    const int ends = columns + 1;
    const int termRow = Screen.originRow + row;
    std::array<Boundary, RowBoundaries>& bounds = Bounds;
    ChangedCells = DifferingCells(Wanted.data() + base, Shown.data() + base);
    // The run of equal wanted looks last weighed for an erase: its end and
    // its last changed column.
    int runEnd = 0, runLastChanged = 0;
    const int first = FirstChanged[row];
    for (int b = first; b <= ends; ++b) bounds[b].count = 0;
    if (firstRow) {
        bounds[first].state[0] = {PlanMove(At, termRow, Screen.originColumn + first, true).bytes,
                                  PenOf(PenForeground, PenBackground), {-1, 0, 0, Step::Start}};
        bounds[first].count = 1;
    } else {
        for (int k = 0; k < RowEnd.count; ++k) {
            bounds[first].state[k] = {RowEnd.state[k].cost, RowEnd.state[k].pen, {RowEnd.trail + k, 0, 0, Step::Start}};
        }
        bounds[first].count = RowEnd.count;
    }
    const bool lastColumnIsTerminals = Screen.originColumn + columns == Screen.terminalColumns;

    for (int b = first; b < columns; ++b) {
        Boundary& here = bounds[b];
        if (here.count == 0) continue;
        if (here.count > 2) Prune(here);
        Record(here);
        const Look want = Wanted[base + b];
        if (want != Shown[base + b]) {
            OfferRenderings(here, b, want, bounds[b + 1]);
            // An erase starts where the run of this blank does, or after an
            // unchanged cell of it.
            if (IsBlankLook(want) && (b == 0 || Wanted[base + b - 1] != want || Shown[base + b - 1] == want)) {
                if (b >= runEnd) {
                    runEnd = b + 1;
                    runLastChanged = b;
                    for (; runEnd < columns && Wanted[base + runEnd] == want; ++runEnd) {
                        if (Shown[base + runEnd] != want) runLastChanged = runEnd;
                    }
                }
                const int end = runEnd;
                const int colour = BackgroundOf(want);
                const bool toLineEnd = end == columns && (lastColumnIsTerminals || colour == BorderColour);
                const int span = toLineEnd ? end - b : runLastChanged + 1 - b;
                if (span >= 2) {
                    const int after = NextChanged(b + span);
                    if (toLineEnd) {
                        OfferMoves(here, b, bounds[ends],
                                   static_cast<int>(escape::EraseToLineEnd.size()) + MoveToNextRow(termRow, b, next),
                                   Step::EraseToEnd, span, colour);
                    } else if (after >= columns) {
                        OfferMoves(here, b, bounds[ends], escape::EraseCharactersBytes(span) + MoveToNextRow(termRow, b, next),
                                   Step::Erase, span, colour);
                    } else {
                        OfferMoves(here, b, bounds[after],
                                   escape::EraseCharactersBytes(span) + escape::RelativeMoveBytes(after - b), Step::Erase,
                                   span, colour);
                    }
                }
            }
        } else {
            const int after = NextChanged(b);
            if (after >= columns) {
                OfferMoves(here, b, bounds[ends], MoveToNextRow(termRow, b, next), Step::Jump, 0, -1);
                continue;
            }
            OfferMoves(here, b, bounds[after], escape::RelativeMoveBytes(after - b), Step::Jump, 0, -1);
            // Reprinting across a short gap: the gap's first boundary, or
            // one reached by reprinting from it.
            if (after - b <= MaxGap) OfferRenderings(here, b, want, bounds[b + 1]);
        }
    }
    if (bounds[columns].count > 0) {
        Record(bounds[columns]);
        OfferMoves(bounds[columns], columns, bounds[ends], MoveToNextRow(termRow, columns, next), Step::Jump, 0, -1);
    }
    Record(bounds[ends]);
    RowEnd = bounds[ends];
}

// The frame's path as trail entries, from its end back to its start.
std::array<std::int32_t, ScreenRows * RowBoundaries> Path;

// Sends one step of the path: every state says how it was reached.
void EmitStep(const TrailStep& s, int row) {
    const int base = row * FrameStride;
    const int termRow = Screen.originRow + row;
    const int from = s.from;
    switch (s.step) {
        case Step::Start:
        case Step::Jump:
            break;  // the next print or erase moves the cursor
        case Step::Print:
        case Step::PrintOther: {
            const Rendering r = RenderingOf(Wanted[base + from], s.step == Step::PrintOther);
            const int termColumn = Screen.originColumn + from;
            if (!At.known || At.pendingWrap || At.row != termRow || At.column != termColumn) {
                MoveCursor(Out, At, termRow, termColumn, true);
            }
            SetColours(r.foreground, r.background);
            AppendPiece<4>(PaddedGlyphs[r.character].data(), GlyphBytes[r.character]);
            AdvancePastGlyph(At, Screen.terminalColumns);
            Shown[base + from] = Wanted[base + from];
            break;
        }
        case Step::Erase:
        case Step::EraseToEnd: {
            const Look look = Wanted[base + from];
            MoveCursor(Out, At, termRow, Screen.originColumn + from, false);
            SetColours(-1, BackgroundOf(look));
            if (s.step == Step::EraseToEnd) {
                Append(Out, escape::EraseToLineEnd);
            } else {
                escape::AppendEraseCharacters(Out, s.span);
            }
            for (int c = from; c < from + s.span; ++c) Shown[base + c] = look;
            break;
        }
    }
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

// Per frame row: the cells whose wanted glyph takes two or more UTF-8 bytes,
// and three.
std::array<CellMask, ScreenRows> LongGlyphs;
std::array<CellMask, ScreenRows> ThreeByteGlyphs;

// Bits counted inline: without the POPCNT instruction (not in the x86-64
// baseline) std::popcount calls a library function, and the scroll weighing
// counts a few thousand words a frame. The bits set in each byte come
// first, so that several words can add theirs up before the one sum across
// bytes.
constexpr std::uint64_t BitsPerByte(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    return (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
}
// The sum of a word's bytes, added as 16-bit lanes so that it may pass 255.
constexpr int SumOfBytes(std::uint64_t bytes) {
    const std::uint64_t pairs = (bytes & 0x00ff00ff00ff00ffull) + ((bytes >> 8) & 0x00ff00ff00ff00ffull);
    return static_cast<int>((pairs * 0x0001000100010001ull) >> 48);
}
static_assert(SumOfBytes(BitsPerByte(0)) == 0 && SumOfBytes(BitsPerByte(~0ull)) == 64 &&
              SumOfBytes(BitsPerByte(0x8000000000000401ull)) == 3 && SumOfBytes(BitsPerByte(~0ull) * 6) == 384);

// Marks the cells of a row of looks whose glyph takes two or more UTF-8
// bytes, and three. A glyph is one byte exactly when its character is
// printable ASCII or 0 (a blank); of the others, the half blocks are most,
// and the rest are looked up.
void MarkLongGlyphs(const Look* looks, CellMask& longGlyphs, CellMask& threeByteGlyphs) {
    const int columns = Screen.visibleColumns;
    longGlyphs = {};
    threeByteGlyphs = {};
    int c = 0;
#if defined(__SSE2__)
    const auto splat = [](int v) { return _mm_set1_epi16(static_cast<short>(v)); };
    const auto classify = [&](const Look* at, __m128i& isLong, __m128i& isHalf) {
        const __m128i ch = _mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), 8);
        const __m128i control = _mm_andnot_si128(_mm_cmpeq_epi16(ch, splat(0)), _mm_cmplt_epi16(ch, splat(32)));
        isLong = _mm_or_si128(control, _mm_cmpgt_epi16(ch, splat(126)));
        isHalf = _mm_or_si128(_mm_cmpeq_epi16(ch, splat(LowerHalfChar)), _mm_cmpeq_epi16(ch, splat(LeftHalfChar)));
    };
    for (; c + 16 <= columns; c += 16) {
        __m128i long0, half0, long1, half1;
        classify(looks + c, long0, half0);
        classify(looks + c + 8, long1, half1);
        const auto longBits = static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_packs_epi16(long0, long1)));
        const auto halfBits = static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_packs_epi16(half0, half1)));
        std::uint64_t threeBits = halfBits;
        for (std::uint64_t rest = longBits & ~halfBits; rest != 0; rest &= rest - 1) {
            const int at = c + std::countr_zero(rest);
            if (GlyphBytes[CharacterOf(looks[at])] == 3) threeBits |= 1ull << (at - c);
        }
        longGlyphs[c >> 6] |= longBits << (c & 63);
        threeByteGlyphs[c >> 6] |= threeBits << (c & 63);
    }
#endif
    for (; c < columns; ++c) {
        const std::uint64_t extra = GlyphBytes[CharacterOf(looks[c])] - 1u;  // 0, 1 or 2
        longGlyphs[c >> 6] |= (extra != 0 ? 1ull : 0ull) << (c & 63);
        threeByteGlyphs[c >> 6] |= (extra >> 1) << (c & 63);
    }
}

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
        if (d == 0) continue;  // a narrow frame's last word, a row's unchanged half
        // Per byte at most 8 + 8 + 8 + 3 * 8: the four counts share one sum.
        cost += SumOfBytes(BitsPerByte(d) + BitsPerByte(d & LongGlyphs[row][w]) +
                           BitsPerByte(d & ThreeByteGlyphs[row][w]) + MotionBytes * BitsPerByte(runStarts));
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
        MarkLongGlyphs(wanted, LongGlyphs[r], ThreeByteGlyphs[r]);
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

// Searches every changed row, then sends each along the frame's cheapest
// path, read back from the last row's cheapest end.
void DrawChangedCells() {
    const int columns = Screen.visibleColumns;
    int changedRows = 0;
    for (int row = 0; row < Screen.visibleRows; ++row) {
        const Look* wanted = Wanted.data() + row * FrameStride;
        const Look* shown = Shown.data() + row * FrameStride;
        if (std::memcmp(wanted, shown, sizeof(Look) * static_cast<std::size_t>(columns)) == 0) continue;
        int first = 0;
        while (wanted[first] == shown[first]) ++first;
        FirstChanged[row] = static_cast<std::int16_t>(first);
        ChangedRows[changedRows++] = static_cast<std::int16_t>(row);
    }
    if (changedRows == 0) return;
    TrailLength = 0;
    for (int i = 0; i < changedRows; ++i) {
        SearchRow(ChangedRows[i], i == 0, i + 1 < changedRows ? ChangedRows[i + 1] : -1);
    }
    int end = 0;
    for (int k = 1; k < RowEnd.count; ++k) {
        if (RowEnd.state[k].cost < RowEnd.state[end].cost) end = k;
    }
    // Read back from the end; then sent from the start.
    int steps = 0;
    for (int at = RowEnd.trail + end; at >= 0; at = Trail[at].back) Path[steps++] = at;
    int rowIndex = -1;
    for (int i = steps - 1; i >= 0; --i) {
        const TrailStep& step = Trail[Path[i]];
        if (step.step == Step::Start) ++rowIndex;
        EmitStep(step, ChangedRows[rowIndex]);
    }
}

}  // namespace

Look LookOf(display::ConsoleCell cell) { return LookOfCell(cell); }

void LooksOf(std::span<const display::ConsoleCell> cells, std::span<Look> looks) {
    LooksOfCellRow(cells.data(), looks.data(), static_cast<int>(std::min(cells.size(), looks.size())));
}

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
            LooksOfCellRow(source, wanted, Screen.visibleColumns);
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

}  // namespace platform::terminal
