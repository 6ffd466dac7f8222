#pragma once
// The terminal device itself: raw mode, the modes a full-screen program
// sets, the signals that must give the terminal back, and the frame write.
// Everything here that a signal handler runs is async-signal-safe.

#include <string_view>

namespace platform::terminal {

struct TerminalSize {
    int columns;
    int rows;
};

// The terminal's size now (80x24 when it cannot be asked).
TerminalSize QueryTerminalSize();

// Writes the title sequence, keeping the user's title on the terminal's
// title stack: a suspend gives the user's title back and a resume sets ours
// again; the exit gives it back for good.
void WriteTitle(std::string_view title);

// Raw non-echoing input without output post-processing (Ctrl+C, Ctrl+Z and
// Ctrl+backslash still raise their signals), alternate screen, hidden cursor, the console
// palette (unless truecolor), kitty keyboard; installs the signal handlers
// and an exit hook that give all of it back. frameColumns x frameRows is
// requested as the window size when the terminal is smaller.
void TakeTerminal(bool truecolor, int frameColumns, int frameRows);

// Modes of a graphics output: take is sent now and whenever the terminal
// is taken again (a resume), release whenever it is given back (before the
// alternate screen is left, so images there go with it). Each at most 64
// bytes; call after TakeTerminal.
void SetGraphicsModes(std::string_view take, std::string_view release);

// Asks the terminal for a text area of columns x rows cells (when it allows
// that, SIGWINCH follows); the size it had at the first request is asked
// for again when the terminal is given back.
void RequestWindowSize(int columns, int rows);

// Gives everything back; safe to call more than once.
void ReleaseTerminal();

// Set by the signal handlers, cleared by whoever acts on them: the window
// was resized; the terminal was retaken after a suspend and shows nothing
// of ours.
bool TakeResizePending();
bool TakeRedrawPending();

// Is the terminal still reading the previous frame?
bool OutputBacklogged();

// Writes one whole frame with the terminal signals held off, so that no
// restore sequence lands inside it; false if a resize or resume came in
// before the write (the frame was not written and is stale).
bool WriteFrame(std::string_view frame);

// The pixel size of the text area from the terminal driver (0x0 when it
// does not know).
struct PixelSize {
    int width;
    int height;
};
PixelSize QueryPixelSize();

// The file descriptors of the keyboard (-1 when stdin is not a terminal)
// and of the screen.
int KeyboardFd();
int ScreenFd();

// Reads whatever input is waiting (up to a buffer's worth), without
// waiting; empty if none.
std::string_view ReadWaitingInput();

}  // namespace platform::terminal
