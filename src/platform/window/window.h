#pragma once
// The window backend: the cells drawn as the console's 640x400 picture in
// an SDL2 window, scaled by whole numbers where it fits and letterboxed in
// black. Escape or closing the window quits; F11 or Alt+Enter toggles full
// screen. Each present waits for its slot of the display's refresh, so the
// show runs at the display's rate without keeping a core busy.

#include <cstdint>

#include "display/canvas.h"
#include "display/cell_font.h"
#include "platform/window/letterbox.h"

namespace platform::window {

struct Options {
    Aspect aspect = Aspect::Square16x10;
    bool fullscreen = false;
};

// Is a display there to open a window on (DISPLAY or WAYLAND_DISPLAY set)?
bool DisplayAvailable();

// Opens the window, still hidden, at the largest whole multiple of the
// picture that fits the display's usable area, drawing with font (kept by
// the caller for the whole run). Returns nullptr, or why it failed.
const char* Open(const Options& options, display::CellFontView font);

std::uint32_t GetTickCount();
void SetConsoleTitle(const char* title);
// Shows the window, black until the first frame.
void SetupConsole(int width, int height);
// Draws the cells and presents them at the next refresh slot. While the
// window is minimised or hidden it draws nothing and waits a while instead.
int WriteConsoleCells(const display::ConsoleCell* cells);
// Escape gives EscapeKey; so does a close request, from then on.
bool KeyWaiting();
int ReadKey();
void RestoreConsole();

// For frames mode. Has the user closed the window or pressed Escape?
bool QuitRequested();
// Serves the window (redraws, resizes, keys) until fd has input to read or
// the user quits.
void WaitForInput(int fd);
// Keeps the last picture on screen until the user quits.
void HoldUntilQuit();

}  // namespace platform::window
