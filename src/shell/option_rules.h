#pragma once
// Which runs each option applies to. An option given for a run it does not
// apply to is refused like a bad value: it would otherwise be ignored
// without a word.

#include <iterator>
#include <string_view>

namespace shell {

// The kinds of run, as bits. A plain run shows in the terminal or in a
// window, which is known only at start (where it was started from), so it
// takes the options of both.
enum RunKind : unsigned {
    InTerminal = 1u << 0,
    InWindow = 1u << 1,
    Frames = 1u << 2,
    FramesInWindow = 1u << 3,  // frames mode showing each frame in a window
    Capture = 1u << 4,
};

constexpr unsigned KindsOfRun(bool capture, bool frames, bool window) {
    if (capture) return Capture;
    if (frames) return Frames | (window ? FramesInWindow : 0u);
    if (window) return InWindow;
    return InTerminal | InWindow;
}

struct OptionRule {
    std::string_view name;
    unsigned appliesTo;
    const char* goesWith;  // for the message: "--scale goes with --capture"
};

// Options not listed (--help, --version, --frames, --capture) go with any run.
inline constexpr OptionRule OptionRules[] = {
    {"--mute", InTerminal | InWindow, "a show with sound"},
    {"--truecolor", InTerminal, "a show in the terminal"},
    {"--cells", InTerminal, "a show in the terminal"},
    {"--output", InTerminal, "a show in the terminal"},
    {"--fps", InTerminal | Capture, "a show in the terminal or --capture"},
    {"--window", InWindow | FramesInWindow, "a show or --frames"},
    {"--fullscreen", InWindow | FramesInWindow, "a show or --frames"},
    {"--aspect", InWindow | FramesInWindow | Capture, "a window or --capture"},
    {"--start-tick", Frames, "--frames"},
    {"--scale", Capture, "--capture"},
    {"--lossless", Capture, "--capture"},
    {"--from", Capture, "--capture"},
    {"--to", Capture, "--capture"},
    {"--quiet", Capture, "--capture"},
};

inline constexpr int NoRule = -1;

constexpr int FindOptionRule(std::string_view name) {
    for (int i = 0; i < static_cast<int>(std::size(OptionRules)); ++i) {
        if (OptionRules[i].name == name) return i;
    }
    return NoRule;
}

static_assert((OptionRules[FindOptionRule("--cells")].appliesTo & KindsOfRun(false, true, false)) == 0,
              "frames mode has no terminal cells");
static_assert((OptionRules[FindOptionRule("--window")].appliesTo & KindsOfRun(true, false, true)) == 0,
              "a capture opens no window");
static_assert((OptionRules[FindOptionRule("--aspect")].appliesTo & KindsOfRun(true, false, true)) != 0,
              "a capture takes the window's shape");

}  // namespace shell
