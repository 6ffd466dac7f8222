#include "platform/platform.h"

#include "platform/headless/headless.h"
#include "platform/window/window.h"

// The text backend: the Windows console on Windows, a terminal elsewhere.
#ifdef _WIN32
#include "platform/console/console.h"
namespace platform {
namespace text = console;
}
#else
#include "platform/terminal/terminal.h"
namespace platform {
namespace text = terminal;
}
#endif

namespace platform {

namespace {
Backend Active = Backend::Terminal;
}  // namespace

void UseBackend(Backend backend) { Active = backend; }
Backend CurrentBackend() { return Active; }

std::uint32_t GetTickCount() {
    switch (Active) {
    case Backend::Headless: return headless::Tick();
    case Backend::Window: return window::GetTickCount();
    default: return text::GetTickCount();
    }
}

void SetConsoleTitle(const char* title) {
    switch (Active) {
    case Backend::Headless: headless::SetConsoleTitle(title); break;
    case Backend::Window: window::SetConsoleTitle(title); break;
    default: text::SetConsoleTitle(title); break;
    }
}

void SetupConsole(int width, int height) {
    switch (Active) {
    case Backend::Headless: headless::SetupConsole(width, height); break;
    case Backend::Window: window::SetupConsole(width, height); break;
    default: text::SetupConsole(width, height); break;
    }
}

int WriteConsoleCells(std::span<const display::ConsoleCell, display::CellCount> cells) {
    switch (Active) {
    case Backend::Headless: return headless::WriteConsoleCells(cells.data());
    case Backend::Window: return window::WriteConsoleCells(cells.data());
    default: return text::WriteConsoleCells(cells.data());
    }
}

bool KeyWaiting() {
    switch (Active) {
    case Backend::Headless: return headless::KeyWaiting();
    case Backend::Window: return window::KeyWaiting();
    default: return text::KeyWaiting();
    }
}

int ReadKey() {
    switch (Active) {
    case Backend::Headless: return headless::ReadKey();
    case Backend::Window: return window::ReadKey();
    default: return text::ReadKey();
    }
}

void RestoreConsole() {
    switch (Active) {
    case Backend::Headless: break;
    case Backend::Window: window::RestoreConsole(); break;
    default: text::RestoreConsole(); break;
    }
}

}  // namespace platform
