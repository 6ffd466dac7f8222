// The page has no desktop window: frames mode's window entry points find
// none, as on a machine without a display.
#include "platform/window/window.h"

namespace platform::window {

bool DisplayAvailable() { return false; }
const char* Open(const Options&, display::CellFontView) { return "no windows in a web page"; }
std::uint32_t GetTickCount() { return 0; }
void SetConsoleTitle(const char*) {}
void SetupConsole(int, int) {}
int WriteConsoleCells(const display::ConsoleCell*) { return 0; }
bool KeyWaiting() { return false; }
int ReadKey() { return 0; }
void RestoreConsole() {}
bool QuitRequested() { return true; }
void WaitForInput(int) {}
void HoldUntilQuit() {}

}  // namespace platform::window
