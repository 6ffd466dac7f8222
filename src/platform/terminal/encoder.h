#pragma once
// The frame encoder: turns a whole frame of console cells into the fewest
// terminal bytes that make the screen show it, by keeping a model of what
// the screen shows now and sending only the difference.

#include <cstdint>
#include <span>
#include <string_view>

#include "display/canvas.h"
#include "platform/terminal/layout.h"
#include "platform/terminal/wide_cells.h"

namespace platform::terminal {

// What a cell looks like, with every way of drawing the same picture folded
// into one value: character << 8 | background << 4 | foreground (console
// colours). A blank is character 32 with foreground = background; a full
// block is a blank in its foreground; an upper half block is a lower half
// block with the colours swapped, a right half block a left half block.
using Look = std::uint16_t;
Look LookOf(display::ConsoleCell cell);
// The same for a row of cells at once, the way a frame's rows are turned
// into looks (as many as both spans hold).
void LooksOf(std::span<const display::ConsoleCell> cells, std::span<Look> looks);

// Starts over on a terminal of this layout with these colours and cell
// width: the screen's content is unknown, so the next frame clears it and
// draws everything. The layout places a frame of FrameColumns(width) x
// display::ScreenRows terminal cells.
void ResetEncoder(const Layout& layout, bool truecolor, CellWidth width);

// Forgets what the screen shows (after a resume, or a frame that was
// built but never sent): the next frame is a full redraw.
void ForgetScreen();

// The bytes that turn the screen from what it shows into this frame of
// display::CellCount cells, wrapped in synchronized output; empty when the
// screen already shows it. The model assumes the bytes are sent: call
// ForgetScreen if they are not. The view stays valid until the next call.
std::string_view EncodeFrame(const display::ConsoleCell* cells);

}  // namespace platform::terminal
