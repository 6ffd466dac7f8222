#pragma once
// Which output a run uses, from its options and where it was started: a
// table read top to bottom, the first row whose conditions hold wins.

namespace shell {

enum class Output {
    Terminal,           // the cells in the terminal it was started from
    Window,             // the picture in a window
    Frames,             // frames mode: records on stdout
    FramesAndWindow,    // frames mode, each frame also shown in a window
    None,               // nowhere to show the show: say so, status 2
};

enum class When { Always, Yes, No };

struct OutputRule {
    When frames;           // --frames given
    When window;           // --window given
    When stdoutTerminal;   // standard output is a terminal
    When displayPresent;   // DISPLAY or WAYLAND_DISPLAY set
    Output output;
};

inline constexpr OutputRule OutputRules[] = {
    // frames     window        terminal      display
    {When::Yes, When::Yes, When::Always, When::Always, Output::FramesAndWindow},
    {When::Yes, When::No, When::Always, When::Always, Output::Frames},
    {When::No, When::Yes, When::Always, When::Always, Output::Window},
    // Started from a terminal, the show stays in it.
    {When::No, When::No, When::Yes, When::Always, Output::Terminal},
    // Started from a desktop menu (no terminal), it opens a window.
    {When::No, When::No, When::No, When::Yes, Output::Window},
    {When::No, When::No, When::No, When::No, Output::None},
};

constexpr bool Holds(When when, bool fact) { return when == When::Always || (when == When::Yes) == fact; }

constexpr Output ChooseOutput(bool frames, bool window, bool stdoutTerminal, bool displayPresent) {
    for (const OutputRule& rule : OutputRules) {
        if (Holds(rule.frames, frames) && Holds(rule.window, window) && Holds(rule.stdoutTerminal, stdoutTerminal) &&
            Holds(rule.displayPresent, displayPresent)) {
            return rule.output;
        }
    }
    return Output::None;
}

static_assert(ChooseOutput(false, false, true, true) == Output::Terminal, "a terminal wins over a display");
static_assert(ChooseOutput(true, false, false, true) == Output::Frames, "frames mode never opens a window unasked");

// Does this output draw pixels (and so need the cell font)?
constexpr bool DrawsPixels(Output output) { return output == Output::Window || output == Output::FramesAndWindow; }

}  // namespace shell
