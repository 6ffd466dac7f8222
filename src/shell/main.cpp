// Entry point: options, backend choice, data checks, then the show.

#include <cstdio>
#include <string>

#include "assets/data_files.h"
#include "display/cell_font.h"
#include "platform/platform.h"
#include "platform/printable.h"
#include "platform/terminal/terminal.h"
#include "platform/window/window.h"
#include "shell/capture_mode.h"
#include "shell/frame_loop.h"
#include "shell/frames_mode.h"
#include "music/music.h"
#include "music/music_probe.h"
#include "shell/options.h"
#include "shell/output_choice.h"

#ifndef GLYPHWERK_VERSION
#define GLYPHWERK_VERSION "2.0"
#endif

static_assert(shell::DefaultFramesPerSecond == platform::terminal::DefaultFramesPerSecond,
              "--fps defaults to the terminal's own pace");

int main(int argc, char** argv) {
    shell::Options options;
    std::string error;
    if (!shell::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "glyphwerk: %s (try --help)\n", platform::Printable(error).c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(shell::UsageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("glyphwerk %s (Velmora Glyphwerk 2.0)\n", GLYPHWERK_VERSION);
        return 0;
    }

    assets::SetExecutablePath(argv[0]);
    // A capture needs no terminal, display or sound device.
    if (!options.capturePath.empty()) return shell::RunCapture(options);

    const shell::Output output = shell::ChooseOutput(options.frames, options.window,
                                                     platform::terminal::OutputIsTerminal(),
                                                     platform::window::DisplayAvailable());
    if (output == shell::Output::None) {
        std::fputs("glyphwerk: standard output is not a terminal; run it in a terminal of 80x50 cells\n",
                   stderr);
        return 2;
    }
    if (output == shell::Output::Terminal && platform::terminal::TerminalUnfit() != nullptr) {
        std::fprintf(stderr, "glyphwerk: %s; run it in a terminal of 80x50 cells, or with --window\n",
                     platform::terminal::TerminalUnfit());
        return 2;
    }
    const bool frames = output == shell::Output::Frames || output == shell::Output::FramesAndWindow;
    // Every data file is checked before anything is shown.
    bool sound = assets::CheckDataFiles(false);
    // Pictures in the terminal are drawn with the cell font as well.
    const bool terminalPictures =
        output == shell::Output::Terminal && options.terminalOutput != shell::TerminalOutput::Cells;
    if (shell::DrawsPixels(output) || terminalPictures) sound = assets::CheckCellFont() && sound;
    if (!sound) return 1;
    // Without a module to play there is no music time to keep: the show
    // stays on its opening scene until Escape. Said once, here, before the
    // console is taken; no audio output is opened for it.
    bool withMusic = false;
    if (!frames) {
        withMusic = assets::CheckMusicModule();
        if (withMusic) {
            const std::string modulePath = assets::DataPath(music::ModulePath);
            std::string problem = music::ModuleProblem(modulePath);
            // Loaded now, while the terminal is still the user's: the
            // player's refusal is said here and the show starts at once.
            if (problem.empty()) problem = music::MusicLoad(music::ModulePath);
            if (!problem.empty()) assets::ReportMusicModule(modulePath, problem);
            withMusic = problem.empty();
        }
    }
    if (shell::DrawsPixels(output)) {
        const platform::window::Options windowOptions{
            .aspect = options.aspect4x3 ? platform::window::Aspect::Monitor4x3 : platform::window::Aspect::Square16x10,
            .fullscreen = options.fullscreen};
        if (const char* why = platform::window::Open(windowOptions, display::CellFont); why != nullptr) {
            std::fprintf(stderr, "glyphwerk: cannot open a window: %s\n", platform::Printable(why).c_str());
            platform::window::RestoreConsole();
            return 1;
        }
    }

    if (frames) {
        platform::UseBackend(platform::Backend::Headless);
        const int status = shell::RunFramesMode(options.startTick, stdin, stdout, shell::DrawsPixels(output));
        if (shell::DrawsPixels(output)) platform::window::RestoreConsole();
        return status;
    }

    music::PrepareAudio(options.mute, withMusic);
    if (output == shell::Output::Window) {
        platform::UseBackend(platform::Backend::Window);
    } else {
        platform::UseBackend(platform::Backend::Terminal);
        const auto cells = options.cells == shell::CellsOption::Wide     ? platform::terminal::CellChoice::Wide
                           : options.cells == shell::CellsOption::Narrow ? platform::terminal::CellChoice::Narrow
                                                                         : platform::terminal::CellChoice::Auto;
        // In the order of shell::TerminalOutput.
        static_assert(static_cast<int>(shell::TerminalOutput::Kitty) == 3);
        constexpr platform::terminal::GraphicsChoice graphics[] = {
            platform::terminal::GraphicsChoice::Auto, platform::terminal::GraphicsChoice::Cells,
            platform::terminal::GraphicsChoice::Sixel, platform::terminal::GraphicsChoice::Kitty};
        platform::terminal::Configure({.truecolor = options.truecolor,
                                       .cells = cells,
                                       .framesPerSecond = options.framesPerSecond,
                                       .graphics = graphics[static_cast<int>(options.terminalOutput)],
                                       .font = display::CellFont.data()});
    }

    const int status = shell::RunShow(withMusic);
    platform::RestoreConsole();
    if (platform::terminal::FallbackNote()[0] != '\0') {
        std::fprintf(stderr, "glyphwerk: %s\n", platform::terminal::FallbackNote());
    }
    // A module that looked right but would not play is only known once the
    // show has started; say so now that the terminal is ours to write to
    // again. (One found wanting before was reported then.)
    if (withMusic && music::MusicStartError()[0] != '\0') {
        std::fprintf(stderr, "glyphwerk: music: %s; without music the show stayed on its opening scene\n",
                     platform::Printable(music::MusicStartError()).c_str());
    }
    if (music::MusicPlayNote()[0] != '\0') std::fprintf(stderr, "glyphwerk: music: %s\n", music::MusicPlayNote());
    return status;
}
