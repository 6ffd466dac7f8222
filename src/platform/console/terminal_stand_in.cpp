// On Windows the console backend stands where the terminal backend stands
// elsewhere: the platform seam and the start-up call the terminal's entry
// points, and here they lead to the console. Colours and cell widths are
// the console's own, so of the terminal's options only the pace applies.
#include "platform/console/console.h"
#include "platform/terminal/terminal.h"

namespace platform::terminal {

void Configure(const Options& options) { console::SetFramesPerSecond(options.framesPerSecond); }

bool OutputIsTerminal() { return console::OutputIsConsole(); }

const char* FallbackNote() { return ""; }

std::uint32_t GetTickCount() { return console::GetTickCount(); }
void SetConsoleTitle(const char* title) { console::SetConsoleTitle(title); }
void SetupConsole(int width, int height) { console::SetupConsole(width, height); }
int WriteConsoleCells(const display::ConsoleCell* cells) { return console::WriteConsoleCells(cells); }
bool KeyWaiting() { return console::KeyWaiting(); }
int ReadKey() { return console::ReadKey(); }
void RestoreConsole() { console::RestoreConsole(); }

}  // namespace platform::terminal
