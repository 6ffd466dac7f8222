#pragma once
// The terminal backend: the 80x50 frame of half blocks and code page 437
// glyphs in any modern terminal emulator, in narrow cells (one column a
// cell) or wide cells (two columns a cell, 160x50), centred in a larger
// terminal and clipped in a smaller one, with raw keyboard input. Taking the
// terminal installs handlers so that it is given back on every exit and
// suspend.

#include <cstdint>

#include "display/canvas.h"
#include "display/cell_font.h"
#include "platform/terminal/pacing.h"

namespace platform::terminal {

// Auto: wide cells whenever the terminal has room for them (it is asked for
// that room at start), narrow otherwise. Wide: the same, but a fall back to
// narrow cells is reported by FallbackNote.
enum class CellChoice { Auto, Narrow, Wide };

// How frames leave: as cells, or as the rasteriser's picture in sixel or
// kitty graphics. Auto asks the terminal at start: kitty, else sixel, else
// cells.
enum class GraphicsChoice { Cells, Auto, Sixel, Kitty };

struct Options {
    bool truecolor = false;  // 24-bit colours instead of the 16-colour palette
    CellChoice cells = CellChoice::Auto;
    int framesPerSecond = DefaultFramesPerSecond;  // presents a second at most; 0: no limit
    GraphicsChoice graphics = GraphicsChoice::Cells;
    // The cell font the pictures are drawn with; needed unless graphics is Cells.
    const std::uint8_t* font = nullptr;
};


// Chooses the options; call before SetupConsole.
void Configure(const Options& options);

// Is standard output a terminal this backend can take?
bool OutputIsTerminal();

// Why the terminal on standard output cannot show the show though it is
// one (TERM=dumb: no cursor motion, no colours); nullptr when it can.
const char* TerminalUnfit();

std::uint32_t GetTickCount();
void SetConsoleTitle(const char* title);
// Takes the terminal for a width x height frame.
void SetupConsole(int width, int height);
// Sends what changed since the last frame in one write (nothing while the
// terminal is still busy with the previous frame: the frame is skipped),
// then waits for the next present's slot (see pacing.h).
int WriteConsoleCells(const display::ConsoleCell* cells);
bool KeyWaiting();
int ReadKey();
void RestoreConsole();

// After RestoreConsole: a line saying that wide cells were asked for but
// the show was last drawn in narrow cells because the terminal was too
// small for them; empty otherwise.
const char* FallbackNote();

}  // namespace platform::terminal
