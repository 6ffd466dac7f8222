#pragma once
// Wide cells: each console cell drawn as two terminal columns. The show's
// cells are square (8x8 pixels of a 640x400 picture) while terminal cells are
// about twice as tall as wide, so two columns side by side give the picture
// its shape. What the two columns show is decided here, in one table.

#include <array>
#include <cstdint>

#include "display/canvas.h"

namespace platform::terminal {

enum class CellWidth { Narrow, Wide };

// Terminal columns of the whole frame.
constexpr int FrameColumns(CellWidth width) {
    return width == CellWidth::Wide ? 2 * display::ScreenColumns : display::ScreenColumns;
}

// The console characters drawn in the left and right terminal column of a
// wide cell, both with the cell's own attribute (so 32 in the right column is
// a blank in the cell's background, 219 a blank in its foreground).
struct WideGlyph {
    std::uint8_t left;
    std::uint8_t right;
};

namespace wide_detail {

constexpr std::uint8_t Blank = 32;
constexpr std::uint8_t Full = 219;
constexpr std::uint8_t Single = 196;  // ─
constexpr std::uint8_t Double = 205;  // ═

// The right column for each code page 437 character:
//  - shades, full, upper and lower half blocks and horizontal lines repeat,
//    so areas and lines stay whole;
//  - a box-drawing glyph with a right arm continues as the horizontal line
//    of that arm (a corner or tee continues as its line), so boxes stay
//    closed;
//  - the left and right half blocks become a full column and a blank one,
//    which is the same half of the now wider cell (repeating them would draw
//    stripes);
//  - letters and everything else: a blank in the cell's background.
constexpr std::array<WideGlyph, 256> BuildWideGlyphs() {
    std::array<WideGlyph, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = {static_cast<std::uint8_t>(c), Blank};
    for (int c : {176, 177, 178, 219, 220, 223}) table[c].right = static_cast<std::uint8_t>(c);
    // Single right arm: └ ┴ ┬ ├ ─ ┼ ╟ ╨ ╥ ╙ ╓ ╫ ┌
    for (int c : {192, 193, 194, 195, 196, 197, 199, 208, 210, 211, 214, 215, 218}) table[c].right = Single;
    // Double right arm: ╞ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧ ╤ ╘ ╒ ╪
    for (int c : {198, 200, 201, 202, 203, 204, 205, 206, 207, 209, 212, 213, 216}) table[c].right = Double;
    table[221] = {Full, Blank};  // ▌
    table[222] = {Blank, Full};  // ▐
    return table;
}

}  // namespace wide_detail

inline constexpr std::array<WideGlyph, 256> WideGlyphs = wide_detail::BuildWideGlyphs();

static_assert(WideGlyphs[220].left == 220 && WideGlyphs[220].right == 220, "half blocks repeat");
static_assert(WideGlyphs['A'].right == 32, "letters get a blank");
static_assert(WideGlyphs[218].right == 196 && WideGlyphs[191].right == 32, "┌ continues, ┐ ends");

}  // namespace platform::terminal
