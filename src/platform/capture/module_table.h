#pragma once
// The capture lives in a module of its own (glyphwerk-capture.so), loaded
// only when a capture is asked for: FFmpeg's libraries bring well over a
// hundred shared libraries with them, and loading those at every start
// would cost the show its quick start. The module hands the program one
// table of the capture's functions under one C name; the program checks
// the table's version before it calls anything.

#include <cstdint>

#include "platform/capture/capture.h"

namespace platform::capture {

// Raised whenever the table or a type it passes changes, so that a module
// from another build is refused instead of called.
inline constexpr std::uint32_t ModuleVersion = 1;

inline constexpr const char* ModuleFileName = "glyphwerk-capture.so";
inline constexpr const char* ModuleTableSymbol = "glyphwerk_capture_module";

struct ModuleTable {
    std::uint32_t version;  // ModuleVersion of the module's build
    std::uint32_t size;     // sizeof(ModuleTable) there
    const char* (*open)(const Settings& settings, display::CellFontView font);
    const char* (*writeFrame)(const display::ConsoleCell* cells);
    const char* (*writeAudio)(const float* samples, int frames);
    const char* (*finish)();
    void (*abandon)();
    Description (*describe)();
};

}  // namespace platform::capture
