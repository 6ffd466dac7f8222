// The module's one visible name: the table of the capture's functions
// (module_table.h). Everything else in the module is hidden, so nothing in
// it can bind to, or be bound by, a same-named symbol of the program.

#include "platform/capture/module_table.h"

extern "C" [[gnu::visibility("default")]] const platform::capture::ModuleTable glyphwerk_capture_module = {
    .version = platform::capture::ModuleVersion,
    .size = sizeof(platform::capture::ModuleTable),
    .open = platform::capture::Open,
    .writeFrame = platform::capture::WriteFrame,
    .writeAudio = platform::capture::WriteAudio,
    .finish = platform::capture::Finish,
    .abandon = platform::capture::Abandon,
    .describe = platform::capture::Describe,
};
