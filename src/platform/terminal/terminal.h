#pragma once
// The terminal backend: the 80x50 frame of half blocks and code page 437
// glyphs in any modern terminal emulator, centred in a larger terminal and
// clipped in a smaller one, with raw keyboard input. Taking the terminal
// installs handlers so that it is given back on every exit and suspend.

#include <cstdint>

#include "display/canvas.h"

namespace platform::terminal {

struct Options {
    bool truecolor = false;  // 24-bit colours instead of the 16-colour palette
};

// Chooses the options; call before SetupConsole.
void Configure(const Options& options);

// Is standard output a terminal this backend can take?
bool OutputIsTerminal();

std::uint32_t GetTickCount();
void SetConsoleTitle(const char* title);
// Takes the terminal for a width x height frame.
void SetupConsole(int width, int height);
// Sends what changed since the last frame in one write; sends nothing while
// the terminal is still busy with the previous frame or when the last frame
// went out only a moment ago (above about 120 frames a second).
int WriteConsoleCells(const display::ConsoleCell* cells);
bool KeyWaiting();
int ReadKey();
void RestoreConsole();

}  // namespace platform::terminal
