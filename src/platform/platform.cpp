/*
 * Routes each seam function to the backend picked by UseBackend, held in one file-local value that
 * starts as Terminal. Every function switches on it: Headless and Window go to their own backends,
 * and the default case, which takes Terminal and any other value, goes to the terminal backend.
 */
#include "platform/platform.h"

#include "platform/headless/headless.h"
#include "platform/terminal/terminal.h"
#include "platform/window/window.h"

namespace platform {

namespace {
Backend Active = Backend::Terminal;
}  // namespace

void UseBackend(Backend backend) { Active = backend; }
Backend CurrentBackend() { return Active; }

// Headless time is whatever the caller last passed to SetTick, so the clock stands still between
// calls.
std::uint32_t GetTickCount() {
    switch (Active) {
    case Backend::Headless: return headless::Tick();
    case Backend::Window: return window::GetTickCount();
    default: return terminal::GetTickCount();
    }
}

void SetConsoleTitle(const char* title) {
    switch (Active) {
    case Backend::Headless: headless::SetConsoleTitle(title); break;
    case Backend::Window: window::SetConsoleTitle(title); break;
    default: terminal::SetConsoleTitle(title); break;
    }
}

void SetupConsole(int width, int height) {
    switch (Active) {
    case Backend::Headless: headless::SetupConsole(width, height); break;
    case Backend::Window: window::SetupConsole(width, height); break;
    default: terminal::SetupConsole(width, height); break;
    }
}

// The span's fixed extent guarantees CellCount cells, so the backends are handed only the pointer.
int WriteConsoleCells(std::span<const display::ConsoleCell, display::CellCount> cells) {
    switch (Active) {
    case Backend::Headless: return headless::WriteConsoleCells(cells.data());
    case Backend::Window: return window::WriteConsoleCells(cells.data());
    default: return terminal::WriteConsoleCells(cells.data());
    }
}

bool KeyWaiting() {
    switch (Active) {
    case Backend::Headless: return headless::KeyWaiting();
    case Backend::Window: return window::KeyWaiting();
    default: return terminal::KeyWaiting();
    }
}

int ReadKey() {
    switch (Active) {
    case Backend::Headless: return headless::ReadKey();
    case Backend::Window: return window::ReadKey();
    default: return terminal::ReadKey();
    }
}

void RestoreConsole() {
    switch (Active) {
    // The headless backend took nothing from the machine, so there is nothing to give back.
    case Backend::Headless: break;
    case Backend::Window: window::RestoreConsole(); break;
    default: terminal::RestoreConsole(); break;
    }
}

}  // namespace platform
