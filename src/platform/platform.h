#pragma once
// The seam between the show and the machine: a millisecond clock, the
// console and the keyboard. The show calls only these free functions; the
// backend behind them (a real terminal, a window, or a headless one driven
// by tests and frames mode, or a web page) is chosen once at start-up with
// UseBackend.

#include <cstdint>
#include <span>

#include "display/canvas.h"

namespace platform {

enum class Backend { Terminal, Headless, Window, Web };

// Picks the backend for the rest of the run; call before anything else here.
void UseBackend(Backend backend);
Backend CurrentBackend();

// Milliseconds from an arbitrary origin, wrapping modulo 2^32; clocks are
// differences of two readings.
std::uint32_t GetTickCount();

// The console's title; results are not examined.
void SetConsoleTitle(const char* title);

// Takes the console for a width x height cell frame (80x50 in this show).
void SetupConsole(int width, int height);

// Shows all cells at once: one call per frame. Returns non-zero on success.
int WriteConsoleCells(std::span<const display::ConsoleCell, display::CellCount> cells);

// Non-blocking: is a key waiting? ReadKey returns one key code without
// waiting when one is; Escape is EscapeKey.
inline constexpr int EscapeKey = 27;
bool KeyWaiting();
int ReadKey();

// Gives the console back as it was found; safe to call more than once.
void RestoreConsole();

}  // namespace platform
