#include "shell/options.h"

#include <charconv>
#include <cstring>

namespace shell {

const char* UsageText() {
    return "Usage: glyphwerk [options]\n"
           "Velmora Glyphwerk 2.0: a real-time text-mode demo with music.\n"
           "Runs in the terminal it is started from (at least 80x50 cells, 160x50 for\n"
           "wide cells, a font with block elements), or in a window: with --window, or\n"
           "when started outside a terminal on a desktop. Escape quits.\n"
           "\n"
           "Options:\n"
           "  --mute            play silently (the show still keeps the music's time)\n"
           "  --truecolor       send 24-bit colours instead of the 16-colour palette\n"
           "  --cells wide|narrow\n"
           "                    wide: two terminal columns a cell (160x50), the picture's\n"
           "                    true shape; narrow: one column a cell (80x50). Default:\n"
           "                    wide when the terminal has 160x50 cells or can be resized\n"
           "  --fps N           send at most N frames a second to the terminal (default\n"
           "                    60); 0 sends as many as the terminal takes\n"
           "  --window          show the picture in a window (F11 or Alt+Enter: full screen)\n"
           "  --fullscreen      the window starts full screen (implies --window)\n"
           "  --aspect A        the window's picture shape: 16:10 (square pixels, the\n"
           "                    default) or 4:3, as a 4:3 monitor showed it (implies --window)\n"
           "  --frames          headless: read 'TICK ORDER ROW' lines on stdin, write\n"
           "                    one 8001-byte frame record per line on stdout\n"
           "  --start-tick N    frames mode: the clock reading at start-up (default 0)\n"
           "  --help            show this help and exit\n"
           "  --version         show the version and exit\n";
}

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options.help = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            options.version = true;
        } else if (std::strcmp(arg, "--frames") == 0) {
            options.frames = true;
        } else if (std::strcmp(arg, "--mute") == 0) {
            options.mute = true;
        } else if (std::strcmp(arg, "--truecolor") == 0) {
            options.truecolor = true;
        } else if (std::strcmp(arg, "--cells") == 0) {
            if (i + 1 >= argc) {
                error = "--cells needs a value: wide or narrow";
                return false;
            }
            const char* value = argv[++i];
            if (std::strcmp(value, "wide") == 0) {
                options.cells = CellsOption::Wide;
            } else if (std::strcmp(value, "narrow") == 0) {
                options.cells = CellsOption::Narrow;
            } else {
                error = std::string("--cells: wide or narrow, not: ") + value;
                return false;
            }
        } else if (std::strcmp(arg, "--fps") == 0) {
            if (i + 1 >= argc) {
                error = "--fps needs a value";
                return false;
            }
            const char* value = argv[++i];
            const char* end = value + std::strlen(value);
            int fps = -1;
            const auto [ptr, ec] = std::from_chars(value, end, fps);
            if (ec != std::errc{} || ptr != end || fps < 0 || fps > MaxFramesPerSecond) {
                error = std::string("--fps: not a frame rate from 0 to ") + std::to_string(MaxFramesPerSecond) +
                        ": " + value;
                return false;
            }
            options.framesPerSecond = fps;
        } else if (std::strcmp(arg, "--window") == 0) {
            options.window = true;
        } else if (std::strcmp(arg, "--fullscreen") == 0) {
            options.fullscreen = true;
            options.window = true;
        } else if (std::strcmp(arg, "--aspect") == 0) {
            const char* value = i + 1 < argc ? argv[++i] : "";
            if (std::strcmp(value, "16:10") == 0 || std::strcmp(value, "4:3") == 0) {
                options.aspect4x3 = value[0] == '4';
                options.window = true;
            } else {
                error = std::string("--aspect: expected 16:10 or 4:3, got \"") + value + "\"";
                return false;
            }
        } else if (std::strcmp(arg, "--start-tick") == 0) {
            if (i + 1 >= argc) {
                error = "--start-tick needs a value";
                return false;
            }
            const char* value = argv[++i];
            const char* end = value + std::strlen(value);
            const auto [ptr, ec] = std::from_chars(value, end, options.startTick);
            if (ec != std::errc{} || ptr != end) {
                error = std::string("--start-tick: not a tick count: ") + value;
                return false;
            }
        } else {
            error = std::string("unknown option: ") + arg;
            return false;
        }
    }
    return true;
}

}  // namespace shell
