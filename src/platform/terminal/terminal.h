#pragma once
// The terminal backend: a full-screen 80x50 frame of half blocks and code
// page 437 glyphs on any modern terminal emulator, with raw keyboard input.

#include <cstdint>

#include "display/canvas.h"

namespace platform::terminal {

struct Options {
    bool truecolor = false;  // 24-bit colours instead of the 16-colour palette
};

void Configure(const Options& options);

// Is standard output a terminal this backend can take?
bool OutputIsTerminal();

std::uint32_t GetTickCount();
void SetConsoleTitle(const char* title);
void SetupConsole(int width, int height);
int WriteConsoleCells(const display::ConsoleCell* cells);
bool KeyWaiting();
int ReadKey();
void RestoreConsole();

}  // namespace platform::terminal
