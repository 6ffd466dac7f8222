#pragma once
// The web page's backend: the clock is the page's (performance.now), the
// console is the rasteriser's 640x400 picture kept as RGBA pixels for the
// page to put on its canvas, and the keys are the ones the page queues.
// The page paces the frames (one per requestAnimationFrame); nothing here
// waits.

#include <cstdint>
#include <span>

#include "display/canvas.h"
#include "display/cell_font.h"
#include "display/cell_raster.h"

namespace platform::web {

// Draws with font (kept by the caller for the whole run).
void UseFont(display::CellFontView font);

// The picture as bytes R, G, B, A per pixel, rows of 640: what a canvas's
// ImageData holds. PictureCount counts the pictures drawn into it.
std::span<const std::uint8_t> Picture();
std::uint32_t PictureCount();

// Draws cells into the picture as a present would, without the show.
void DrawCells(const display::ConsoleCell* cells);

// The page's keys, in the console's codes (Escape is 27).
void PushKey(int key);
void ClearKeys();

std::uint32_t GetTickCount();
void SetConsoleTitle(const char* title);
void SetupConsole(int width, int height);
int WriteConsoleCells(const display::ConsoleCell* cells);
bool KeyWaiting();
int ReadKey();
void RestoreConsole();

}  // namespace platform::web
