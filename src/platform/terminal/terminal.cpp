#include "platform/terminal/terminal.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string_view>

#include "platform/terminal/encoder.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/layout.h"
#include "platform/terminal/tty.h"
#include "platform/terminal/wide_cells.h"

namespace platform::terminal {

namespace {

Options Chosen;
bool ConsoleTaken = false;
Pacer Pace;
CellWidth Width = CellWidth::Narrow;
// The first present checks whether the terminal took the wide size it was
// asked for at start, and asks for the narrow size when it did not.
bool SizeChecked = false;
// Wide cells were asked for and the last frame sent went out narrow; the
// terminal's size then, for the note at exit.
bool FellBack = false;
TerminalSize FallbackSize{};

bool WideFits(TerminalSize size) {
    return size.columns >= FrameColumns(CellWidth::Wide) && size.rows >= display::ScreenRows;
}

void ApplyTerminalSize() {
    const TerminalSize size = QueryTerminalSize();
    Width = Chosen.cells != CellChoice::Narrow && WideFits(size) ? CellWidth::Wide : CellWidth::Narrow;
    if (Chosen.cells == CellChoice::Wide && Width == CellWidth::Narrow) FallbackSize = size;
    ResetEncoder(ComputeLayout(size.columns, size.rows, FrameColumns(Width), display::ScreenRows), Chosen.truecolor,
                 Width);
}

std::int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Sleeps until this present's slot; signals (a resize, a resume) do not cut
// the wait short.
void WaitForSlot() {
    const std::int64_t slot = TakeSlot(Pace, MonotonicNs());
    const timespec until{static_cast<time_t>(slot / 1'000'000'000), static_cast<long>(slot % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

// With the kitty keyboard protocol Ctrl+C and friends arrive as key reports
// rather than as signals from the terminal: send those signals ourselves,
// to the whole process group as the terminal would (so that a make or a
// script around the program stops or ends with it).
void SignalForControlKey(int key) {
    if (key == 3) kill(0, SIGINT);
    if (key == 26) kill(0, SIGTSTP);
    if (key == 28) kill(0, SIGQUIT);
}

}  // namespace

void Configure(const Options& options) {
    Chosen = options;
    Pace = MakePacer(options.framesPerSecond);
}

bool OutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

std::uint32_t GetTickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SetConsoleTitle(const char* title) { WriteTitle(title); }

void SetupConsole(int width, int height) {
    // Ask for room for wide cells first; the first present asks for the
    // narrow size if that did not work.
    const int columns = Chosen.cells == CellChoice::Narrow ? width : 2 * width;
    TakeTerminal(Chosen.truecolor, columns, height);
    ConsoleTaken = true;
    ClearKeys();
    ApplyTerminalSize();
}

namespace {

// Sends what changed since the last frame in one write, or nothing while
// the terminal is still busy with the previous frame.
void SendFrame(const display::ConsoleCell* cells) {
    if (TakeResizePending()) ApplyTerminalSize();
    if (TakeRedrawPending()) ForgetScreen();
    if (!SizeChecked) {
        SizeChecked = true;
        const TerminalSize size = QueryTerminalSize();
        if (Width == CellWidth::Narrow && (size.columns < display::ScreenColumns || size.rows < display::ScreenRows)) {
            RequestWindowSize(display::ScreenColumns, display::ScreenRows);
        }
    }
    // A terminal that has not read the last frame yet would only fall
    // further behind: keep showing that frame and let the next one catch up.
    if (OutputBacklogged()) return;
    const std::string_view frame = EncodeFrame(cells);
    if (frame.empty()) return;
    if (WriteFrame(frame)) {
        FellBack = Chosen.cells == CellChoice::Wide && Width == CellWidth::Narrow;
    } else {
        ForgetScreen();
    }
}

}  // namespace

int WriteConsoleCells(const display::ConsoleCell* cells) {
    if (!ConsoleTaken) return 0;
    // The frame just drawn goes out at once and the wait comes after it, so
    // the next frame is drawn at its slot from a fresh music position: what
    // the terminal shows is as old as one frame's drawing, not a whole
    // frame interval.
    SendFrame(cells);
    WaitForSlot();
    return 1;
}

bool KeyWaiting() {
    if (!KeyQueued()) DecodeKeys(ReadWaitingInput());
    return KeyQueued();
}

int ReadKey() {
    if (!KeyQueued()) DecodeKeys(ReadWaitingInput());
    const int key = PopKey();
    SignalForControlKey(key);
    return key;
}

void RestoreConsole() {
    ReleaseTerminal();
    ConsoleTaken = false;
}

const char* FallbackNote() {
    static char note[160];
    if (!FellBack) return "";
    std::snprintf(note, sizeof note,
                  "the terminal was %dx%d, too small for wide cells (%dx%d): the show was drawn in narrow cells",
                  FallbackSize.columns, FallbackSize.rows, FrameColumns(CellWidth::Wide), display::ScreenRows);
    return note;
}

}  // namespace platform::terminal
