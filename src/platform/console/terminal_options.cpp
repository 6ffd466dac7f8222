// On Windows the console backend stands where the terminal backend stands
// elsewhere: the start-up asks the same questions of it. Colours and cell
// widths are the console's own, so of the terminal's options only the pace
// applies.
#include "platform/console/console.h"
#include "platform/terminal/terminal.h"

namespace platform::terminal {

void Configure(const Options& options) { console::SetFramesPerSecond(options.framesPerSecond); }

bool OutputIsTerminal() { return console::OutputIsConsole(); }

const char* FallbackNote() { return ""; }

}  // namespace platform::terminal
