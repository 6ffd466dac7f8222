#pragma once
// Command-line options.

#include <cstdint>
#include <string>

namespace shell {

struct Options {
    bool help = false;
    bool version = false;
    bool frames = false;          // headless frames mode (stdin script, stdout records)
    std::uint32_t startTick = 0;  // frames mode: the clock at start-up
    bool mute = false;            // no audio device: the music runs silently in time
    bool truecolor = false;       // 24-bit colours in the terminal
    bool window = false;          // show the picture in a window (also set by the two below)
    bool fullscreen = false;      // the window starts full screen
    bool aspect4x3 = false;       // the window shows the picture at 4:3 (default 16:10)
};

// Parses argv. On a bad option returns false with a one-line message in error.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

// The --help text.
const char* UsageText();

}  // namespace shell
