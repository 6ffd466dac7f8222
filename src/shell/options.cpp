/*
 * Turns the command line into an Options record, or into a one-line error for the caller to print.
 * ParseOptions walks argv once: it sets fields, consumes each option's value, and notes which
 * options listed in OptionRules appeared. After the walk it works out the kind of run from
 * --capture, --frames and the window flags, and refuses any noted option whose rule does not cover
 * that kind. Capture runs then get two more checks. ParseSeconds turns the --from and --to values
 * into milliseconds.
 */
#include "shell/options.h"

#include <array>
#include <charconv>
#include <cstring>

#include "shell/option_rules.h"

namespace shell {

// Returns one string literal, so the pointer stays valid for the whole program. The numbers it
// states (the fps default, the scale range, the 8001-byte record) are typed into the text, so they
// are not tied to the constants the parser checks.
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
           "  --output auto|cells|sixel|kitty\n"
           "                    how the terminal shows the show: cells, or the 640x400\n"
           "                    picture as sixel or kitty graphics, enlarged by whole\n"
           "                    numbers to fit. Default auto: kitty graphics where the\n"
           "                    terminal answers for them, else sixel, else cells\n"
           "  --fps N           send at most N frames a second to the terminal (default\n"
           "                    60); 0 sends as many as the terminal takes. With\n"
           "                    --capture: the video's frame rate (default 60)\n"
           "  --window          show the picture in a window (F11 or Alt+Enter: full screen)\n"
           "  --fullscreen      the window starts full screen (implies --window)\n"
           "  --aspect A        the window's picture shape: 16:10 (square pixels, the\n"
           "                    default) or 4:3, as a 4:3 monitor showed it (implies --window)\n"
           "  --capture FILE    record the show with its music into a video file (.mp4:\n"
           "                    H.264 and AAC; .mkv: H.264 and FLAC), faster than real\n"
           "                    time, with no terminal, display or sound device (needs\n"
           "                    the capture module, glyphwerk-capture.so, and FFmpeg)\n"
           "  --scale N         capture: the 640x400 picture enlarged N times (1 to 6,\n"
           "                    default 2: 1280x800); --aspect 4:3 stretches it to 4:3\n"
           "  --lossless        capture: FFV1 video, every pixel exact (.mkv only)\n"
           "  --from S, --to S  capture: only the part between these seconds (default:\n"
           "                    the whole show, until its music ends)\n"
           "  --quiet           capture: no progress bar and no summary line\n"
           "  --frames          headless: read 'TICK ORDER ROW' lines on stdin, write\n"
           "                    one 8001-byte frame record per line on stdout\n"
           "  --start-tick N    frames mode: the clock reading at start-up (default 0)\n"
           "  --help            show this help and exit\n"
           "  --version         show the version and exit\n";
}

// Returns false at the first problem, with error set and options possibly partly filled. It
// returns true only when every option parsed and fits the kind of run. --help and --version only
// set flags, so an unknown or misplaced option anywhere on the line still fails first. A repeated
// option keeps its last value.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    // Which options of the rule table were given, and which one asked for
    // a window, for the check of what goes with what at the end.
    std::array<bool, std::size(OptionRules)> given{};
    const char* windowAskedBy = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Only option words are looked up. Each value is skipped with ++i, so a value such as
        // "--mute" after --capture is taken as a file name, not as an option.
        if (const int rule = FindOptionRule(arg); rule != NoRule) given[static_cast<std::size_t>(rule)] = true;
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
        } else if (std::strcmp(arg, "--output") == 0) {
            constexpr struct {
                const char* name;
                TerminalOutput output;
            } outputs[] = {{"auto", TerminalOutput::Auto}, {"cells", TerminalOutput::Cells},
                           {"sixel", TerminalOutput::Sixel}, {"kitty", TerminalOutput::Kitty}};
            // A missing value becomes the empty string. That matches no name, so it gives the same
            // message as a wrong value, quoted as "". --aspect, --scale, --from and --to treat a
            // missing value the same way.
            const char* value = i + 1 < argc ? argv[++i] : "";
            bool known = false;
            for (const auto& o : outputs) {
                if (std::strcmp(value, o.name) == 0) {
                    options.terminalOutput = o.output;
                    known = true;
                }
            }
            if (!known) {
                error = std::string("--output: auto, cells, sixel or kitty, not \"") + value + "\"";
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
            // from_chars leaves fps at -1 when it fails. The test also needs ptr == end, so "30x"
            // is refused rather than read as 30.
            const auto [ptr, ec] = std::from_chars(value, end, fps);
            if (ec != std::errc{} || ptr != end || fps < 0 || fps > MaxFramesPerSecond) {
                error = std::string("--fps: not a frame rate from 0 to ") + std::to_string(MaxFramesPerSecond) +
                        ": " + value;
                return false;
            }
            options.framesPerSecond = fps;
        } else if (std::strcmp(arg, "--window") == 0) {
            options.window = true;
            // Kept for the error message: the last of --window, --fullscreen or --aspect on the
            // line is named as the choice that ruled out a terminal-only option.
            windowAskedBy = arg;
        } else if (std::strcmp(arg, "--fullscreen") == 0) {
            options.fullscreen = true;
            options.window = true;
            windowAskedBy = arg;
        } else if (std::strcmp(arg, "--aspect") == 0) {
            const char* value = i + 1 < argc ? argv[++i] : "";
            if (std::strcmp(value, "16:10") == 0 || std::strcmp(value, "4:3") == 0) {
                // The two accepted values differ in their first character, so '4' alone tells 4:3
                // from 16:10.
                options.aspect4x3 = value[0] == '4';
                options.window = true;
                windowAskedBy = arg;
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
            // Parsed straight into options.startTick. An empty value fails with invalid_argument,
            // a number too large for the field fails with result_out_of_range, and trailing text
            // fails through the ptr test.
            const auto [ptr, ec] = std::from_chars(value, end, options.startTick);
            if (ec != std::errc{} || ptr != end) {
                error = std::string("--start-tick: not a tick count: ") + value;
                return false;
            }
        } else if (std::strcmp(arg, "--capture") == 0) {
            // An empty next argument is refused here, because an empty capturePath is how the rest
            // of the program tells that no capture was asked for.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                error = "--capture needs a file name (ending in .mp4 or .mkv)";
                return false;
            }
            options.capturePath = argv[++i];
        } else if (std::strcmp(arg, "--scale") == 0) {
            const char* value = i + 1 < argc ? argv[++i] : "";
            const char* end = value + std::strlen(value);
            const auto [ptr, ec] = std::from_chars(value, end, options.scale);
            // Zero, anything past MaxCaptureScale and trailing text such as "2x" are all refused.
            if (ec != std::errc{} || ptr != end || *value == '\0' || options.scale < 1 ||
                options.scale > MaxCaptureScale) {
                error = std::string("--scale: a whole number from 1 to ") + std::to_string(MaxCaptureScale) +
                        ", not \"" + value + "\"";
                return false;
            }
        } else if (std::strcmp(arg, "--lossless") == 0) {
            options.lossless = true;
        } else if (std::strcmp(arg, "--from") == 0 || std::strcmp(arg, "--to") == 0) {
            const char* value = i + 1 < argc ? argv[++i] : "";
            // arg[2] is the first letter after the dashes: 'f' for --from, 't' for --to.
            std::int64_t& bound = arg[2] == 'f' ? options.fromMs : options.toMs;
            if (!ParseSeconds(value, bound)) {
                error = std::string(arg) + ": seconds, such as 12 or 12.5, not \"" + value + "\"";
                return false;
            }
        } else if (std::strcmp(arg, "--quiet") == 0) {
            options.quiet = true;
        } else {
            error = std::string("unknown option: ") + arg;
            return false;
        }
    }
    const bool capture = !options.capturePath.empty();
    // Checked before the rules, because KindsOfRun returns only Capture when capture is set, so
    // the rule check alone would not name this pairing.
    if (capture && options.frames) {
        error = "--capture and --frames cannot be combined";
        return false;
    }
    // Example: --window --truecolor gives kinds = InWindow. The --truecolor rule covers only
    // InTerminal, so the loop fails with "--truecolor goes with a show in the terminal, not with
    // --window". A plain run given --scale has no chosen name, so its message ends after
    // "--capture".
    const unsigned kinds = KindsOfRun(capture, options.frames, options.window);
    const char* chosen = capture ? "--capture" : options.frames ? "--frames" : windowAskedBy;
    // Rules are checked in table order, and only the first mismatch is reported.
    for (std::size_t rule = 0; rule < given.size(); ++rule) {
        if (!given[rule] || (OptionRules[rule].appliesTo & kinds) != 0) continue;
        error = std::string(OptionRules[rule].name) + " goes with " + OptionRules[rule].goesWith;
        if (chosen != nullptr) error += std::string(", not with ") + chosen;
        return false;
    }
    // The remaining checks apply to captures only. The fps check refuses 0, which a terminal run
    // accepts. --to, when set, must be later than fromMs, whether or not --from was given.
    if (!capture) return true;
    if (options.framesPerSecond == 0) {
        error = "--fps: a capture needs a frame rate of at least 1";
        return false;
    }
    if (options.toMs != NoEnd && options.toMs <= options.fromMs) {
        error = "--to must come after --from";
        return false;
    }
    return true;
}

// Accepts digits with an optional fraction, with no sign, exponent or spaces, and writes
// milliseconds only on success. Example: "12.5" gives whole 12 and thousandths 500, so 12500. ".5"
// gives 500 and "12." gives 12000, since digits counts both parts. "." and "" have no digits and
// are refused.
bool ParseSeconds(const char* text, std::int64_t& milliseconds) {
    std::int64_t whole = 0;
    int digits = 0;
    const char* c = text;
    for (; *c >= '0' && *c <= '9'; ++c, ++digits) {
        whole = whole * 10 + (*c - '0');
        // Checked after each digit, so a long run of digits is refused before whole can overflow.
        if (whole > MaxCaptureSeconds) return false;
    }
    std::int64_t thousandths = 0;
    // In the fraction loop place runs 100, 10, 1 and then 0. So "1.23456" adds 200, 30 and 4, and
    // its later digits add nothing: 1234 ms.
    if (*c == '.') {
        ++c;
        // Digits past the third decimal are below the clock's millisecond.
        for (int place = 100; *c >= '0' && *c <= '9'; ++c, place /= 10, ++digits) thousandths += (*c - '0') * place;
    }
    // Any character left over, such as a sign, a second point or a unit, fails the parse.
    if (*c != '\0' || digits == 0) return false;
    milliseconds = whole * 1000 + thousandths;
    return true;
}

}  // namespace shell
