// Whether the terminal can show the show at all, by its name; built for
// every system (the Windows console backend stands in for the rest).
#include <cstdlib>
#include <cstring>

#include "platform/terminal/terminal.h"

namespace platform::terminal {

const char* TerminalUnfit() {
#ifdef _WIN32
    return nullptr;  // the console is drawn through its own calls, whatever TERM says
#else
    // A dumb terminal (an editor's shell buffer, a plain serial line) would
    // print every escape sequence as text.
    const char* term = std::getenv("TERM");
    if (term != nullptr && std::strcmp(term, "dumb") == 0) return "this terminal (TERM=dumb) cannot show the show";
    return nullptr;
#endif
}

}  // namespace platform::terminal
