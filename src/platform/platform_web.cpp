// In the web build the page stands where the terminal and the window stand
// elsewhere: the seam leads to the page's backend, or to the headless one
// for the page's frames mode.
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/web/web.h"

namespace platform {

namespace {
Backend Active = Backend::Web;
}  // namespace

void UseBackend(Backend backend) { Active = backend == Backend::Headless ? backend : Backend::Web; }
Backend CurrentBackend() { return Active; }

std::uint32_t GetTickCount() { return Active == Backend::Headless ? headless::Tick() : web::GetTickCount(); }

void SetConsoleTitle(const char* title) {
    if (Active == Backend::Headless) {
        headless::SetConsoleTitle(title);
    } else {
        web::SetConsoleTitle(title);
    }
}

void SetupConsole(int width, int height) {
    if (Active == Backend::Headless) {
        headless::SetupConsole(width, height);
    } else {
        web::SetupConsole(width, height);
    }
}

int WriteConsoleCells(std::span<const display::ConsoleCell, display::CellCount> cells) {
    return Active == Backend::Headless ? headless::WriteConsoleCells(cells.data())
                                       : web::WriteConsoleCells(cells.data());
}

bool KeyWaiting() { return Active == Backend::Headless ? headless::KeyWaiting() : web::KeyWaiting(); }

int ReadKey() { return Active == Backend::Headless ? headless::ReadKey() : web::ReadKey(); }

void RestoreConsole() {
    if (Active == Backend::Web) web::RestoreConsole();
}

}  // namespace platform
