#pragma once
// The Windows console backend: the frame as the console's own 80x50 grid of
// CHAR_INFO cells, written in one WriteConsoleOutputA call per present, on a
// screen buffer of its own so that the buffer the show was started from
// (its text, size, window and cursor) is untouched and comes back as it
// was. Keys come from the console input; Ctrl+C, Ctrl+Break and closing the
// console window end the show through the same path as Escape.

#include <cstdint>

#include "display/canvas.h"

namespace platform::console {

// Presents a second at most (0: no limit); call before SetupConsole.
void SetFramesPerSecond(int framesPerSecond);

// Is standard output a Windows console?
bool OutputIsConsole();

std::uint32_t GetTickCount();
void SetConsoleTitle(const char* title);
void SetupConsole(int width, int height);
int WriteConsoleCells(const display::ConsoleCell* cells);
bool KeyWaiting();
int ReadKey();
void RestoreConsole();

}  // namespace platform::console
