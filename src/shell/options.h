#pragma once
// Command-line options.

#include <cstdint>
#include <string>

namespace shell {

// How console cells become terminal cells: wide (two columns a cell) when
// the terminal has room, or always narrow or wide.
enum class CellsOption { Auto, Narrow, Wide };

// How a terminal shows the frames: asked of the terminal (kitty graphics,
// else sixel, else cells), or always cells, sixel or kitty graphics.
enum class TerminalOutput { Auto, Cells, Sixel, Kitty };

inline constexpr int DefaultFramesPerSecond = 60;
// Above this --fps is refused: no display refreshes so fast, and a slot
// would round to nothing.
inline constexpr int MaxFramesPerSecond = 1000;

inline constexpr int DefaultCaptureScale = 2;
inline constexpr int MaxCaptureScale = 6;
inline constexpr std::int64_t NoEnd = -1;
// --from and --to: seconds, at most this many.
inline constexpr std::int64_t MaxCaptureSeconds = 1'000'000;

// "12", "12.5", "0.125": seconds as whole milliseconds, rounded down;
// false for anything else (a sign, an exponent, no digits, too large).
bool ParseSeconds(const char* text, std::int64_t& milliseconds);

struct Options {
    bool help = false;
    bool version = false;
    bool frames = false;          // headless frames mode (stdin script, stdout records)
    std::uint32_t startTick = 0;  // frames mode: the clock at start-up
    bool mute = false;            // no audio device: the music runs silently in time
    bool truecolor = false;       // 24-bit colours in the terminal
    CellsOption cells = CellsOption::Auto;
    TerminalOutput terminalOutput = TerminalOutput::Auto;
    int framesPerSecond = DefaultFramesPerSecond;  // terminal presents a second at most; 0: no limit
    bool window = false;          // show the picture in a window (also set by the two below)
    bool fullscreen = false;      // the window starts full screen
    bool aspect4x3 = false;       // the window shows the picture at 4:3 (default 16:10)

    // Video capture: the show into this file (empty: no capture); the
    // picture enlarged by scale, lossless FFV1 video, the part of the show
    // from fromMs to toMs (NoEnd: to the end of the music), no progress.
    std::string capturePath;
    int scale = DefaultCaptureScale;
    bool lossless = false;
    std::int64_t fromMs = 0;
    std::int64_t toMs = NoEnd;
    bool quiet = false;
};

// Parses argv. On a bad option returns false with a one-line message in error.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

// The --help text.
const char* UsageText();

}  // namespace shell
