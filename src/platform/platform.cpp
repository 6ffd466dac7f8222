#include "platform/platform.h"

#include "platform/headless/headless.h"
#include "platform/terminal/terminal.h"

namespace platform {

namespace {
Backend Active = Backend::Terminal;
}  // namespace

void UseBackend(Backend backend) { Active = backend; }
Backend CurrentBackend() { return Active; }

std::uint32_t GetTickCount() {
    return Active == Backend::Headless ? headless::Tick() : terminal::GetTickCount();
}

void SetConsoleTitle(const char* title) {
    if (Active == Backend::Headless) {
        headless::SetConsoleTitle(title);
    } else {
        terminal::SetConsoleTitle(title);
    }
}

void SetupConsole(int width, int height) {
    if (Active == Backend::Headless) {
        headless::SetupConsole(width, height);
    } else {
        terminal::SetupConsole(width, height);
    }
}

int WriteConsoleCells(std::span<const display::ConsoleCell, display::CellCount> cells) {
    return Active == Backend::Headless ? headless::WriteConsoleCells(cells.data())
                                       : terminal::WriteConsoleCells(cells.data());
}

bool KeyWaiting() {
    return Active == Backend::Headless ? headless::KeyWaiting() : terminal::KeyWaiting();
}

int ReadKey() { return Active == Backend::Headless ? headless::ReadKey() : terminal::ReadKey(); }

void RestoreConsole() {
    if (Active == Backend::Terminal) terminal::RestoreConsole();
}

}  // namespace platform
