#pragma once
// The headless backend: a clock the caller sets, a console that keeps the
// last written cells in memory, and a key queue the caller fills. Tests and
// frames mode run the real frame code through it.

#include <cstdint>

#include "display/canvas.h"

namespace platform::headless {

void SetTick(std::uint32_t tick);
std::uint32_t Tick();

// Cells of the last WriteConsoleCells call and how many calls were made.
const display::CellBuffer& LastCells();
int WriteCount();

// Queues a key code for KeyWaiting/ReadKey.
void PushKey(int key);

// Back to tick 0, no cells written, no keys queued.
void Reset();

void SetConsoleTitle(const char* title);
void SetupConsole(int width, int height);
int WriteConsoleCells(const display::ConsoleCell* cells);
bool KeyWaiting();
int ReadKey();

}  // namespace platform::headless
