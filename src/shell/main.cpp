// Entry point: options, backend choice, data checks, then the show.

#include <cstdio>
#include <filesystem>
#include <string>

#include "assets/data_files.h"
#include "platform/platform.h"
#include "platform/terminal/terminal.h"
#include "shell/frame_loop.h"
#include "shell/frames_mode.h"
#include "shell/music.h"
#include "shell/options.h"

#ifndef GLYPHWERK_VERSION
#define GLYPHWERK_VERSION "2.0"
#endif

static_assert(shell::DefaultFramesPerSecond == platform::terminal::DefaultFramesPerSecond,
              "--fps defaults to the terminal's own pace");

int main(int argc, char** argv) {
    shell::Options options;
    std::string error;
    if (!shell::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "glyphwerk: %s (try --help)\n", error.c_str());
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

    if (options.frames) {
        platform::UseBackend(platform::Backend::Headless);
        if (!assets::CheckDataFiles(false)) return 1;
        return shell::RunFramesMode(options.startTick, stdin, stdout);
    }

    platform::UseBackend(platform::Backend::Terminal);
    if (!platform::terminal::OutputIsTerminal()) {
        std::fputs("glyphwerk: standard output is not a terminal; run it in a terminal of 80x50 cells\n",
                   stderr);
        return 2;
    }
    if (!assets::CheckDataFiles(true)) return 1;
    music::PrepareAudio(options.mute);
    const auto cells = options.cells == shell::CellsOption::Wide     ? platform::terminal::CellChoice::Wide
                       : options.cells == shell::CellsOption::Narrow ? platform::terminal::CellChoice::Narrow
                                                                     : platform::terminal::CellChoice::Auto;
    platform::terminal::Configure(
        {.truecolor = options.truecolor, .cells = cells, .framesPerSecond = options.framesPerSecond});

    const int status = shell::RunShow();
    platform::RestoreConsole();
    if (platform::terminal::FallbackNote()[0] != '\0') {
        std::fprintf(stderr, "glyphwerk: %s\n", platform::terminal::FallbackNote());
    }
    // A module that exists but would not play is only known once the show
    // has started; say so now that the terminal is ours to write to again.
    // (A missing one was reported before the console was taken.)
    if (music::MusicStartError()[0] != '\0' && std::filesystem::exists(assets::DataPath(music::ModulePath))) {
        std::fprintf(stderr, "glyphwerk: music: %s; the show ran without music\n", music::MusicStartError());
    }
    return status;
}
