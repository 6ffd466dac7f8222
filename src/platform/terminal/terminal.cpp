#include "platform/terminal/terminal.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string_view>

#include "platform/terminal/encoder.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/layout.h"
#include "platform/terminal/tty.h"

namespace platform::terminal {

namespace {

Options Chosen;
bool ConsoleTaken = false;

// The show draws frames as fast as it can; no screen shows more than about
// 120 a second, and sending more only loads the terminal. Frames that come
// sooner than this after the last one sent are dropped (the show's motion
// follows the clock, so nothing is slowed down).
constexpr std::uint32_t MinSendIntervalMs = 8;
std::uint32_t LastSendTick = 0;

void ApplyTerminalSize() {
    const TerminalSize size = QueryTerminalSize();
    ResetEncoder(ComputeLayout(size.columns, size.rows, display::ScreenColumns, display::ScreenRows),
                 Chosen.truecolor);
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

void Configure(const Options& options) { Chosen = options; }

bool OutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

std::uint32_t GetTickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SetConsoleTitle(const char* title) { WriteTitle(title); }

void SetupConsole(int width, int height) {
    TakeTerminal(Chosen.truecolor, width, height);
    ConsoleTaken = true;
    ClearKeys();
    ApplyTerminalSize();
}

int WriteConsoleCells(const display::ConsoleCell* cells) {
    if (!ConsoleTaken) return 0;
    if (TakeResizePending()) ApplyTerminalSize();
    if (TakeRedrawPending()) ForgetScreen();
    // A terminal that has not read the last frame yet would only fall
    // further behind: keep showing that frame and let the next one catch up.
    if (OutputBacklogged()) return 1;
    const std::uint32_t now = GetTickCount();
    if (now - LastSendTick < MinSendIntervalMs) return 1;
    const std::string_view frame = EncodeFrame(cells);
    if (frame.empty()) return 1;
    if (WriteFrame(frame)) {
        LastSendTick = now;
    } else {
        ForgetScreen();
    }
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

}  // namespace platform::terminal
