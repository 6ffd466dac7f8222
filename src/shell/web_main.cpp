// The web page's entry points: the page (src/platform/web/page/) calls these
// from JavaScript. It checks the data as the native program does (problems
// go to stderr, which the page shows as a line of text), shows the title
// picture, starts the show on a click or key and then runs one frame per
// requestAnimationFrame. It also offers frames mode, over a script passed
// in memory, for the tests that compare the page with the native program.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/asset_buffers.h"
#include "assets/data_files.h"
#include "display/cell_font.h"
#include "math/trig.h"
#include "music/music.h"
#include "music/music_probe.h"
#include "music/music_web.h"
#include "platform/platform.h"
#include "platform/web/web.h"
#include "shell/frame_loop.h"
#include "shell/frames_mode.h"
#include "shell/prepare_startup.h"
#include "shell/show_state.h"

namespace {

bool Playing = false;
bool WithMusic = false;

// The frames mode's records, kept until the next call.
char* Records = nullptr;
std::size_t RecordBytes = 0;

// The show has ended once no scene matches (the music past its last order).
constexpr int FramePresented = 1;
constexpr int ShowEnded = 2;

}  // namespace

extern "C" {

// Checks every data file and the cell font; returns 1 when the show can
// run, 0 after saying why on stderr. The music module is looked at too:
// returns 2 when everything else is good but the module cannot be played
// (said on stderr; the show then stays on its opening scene, silent).
EMSCRIPTEN_KEEPALIVE int glyphwerk_check_data() {
    assets::SetExecutablePath("/glyphwerk");
    bool good = assets::CheckDataFiles(false);
    good = assets::CheckCellFont() && good;
    if (!good) return 0;
    WithMusic = assets::CheckMusicModule();
    if (WithMusic) {
        const std::string modulePath = assets::DataPath(music::ModulePath);
        const std::string problem = music::ModuleProblem(modulePath);
        if (!problem.empty()) assets::ReportMusicModule(modulePath, problem);
        WithMusic = problem.empty();
    }
    std::fflush(stderr);
    return WithMusic ? 1 : 2;
}

// The title picture: the show's logo, drawn once the data is checked.
EMSCRIPTEN_KEEPALIVE void glyphwerk_title() {
    platform::web::UseFont(display::CellFont);
    math::BuildTrigTables();
    shell::PrepareStartup();
    display::CellBuffer cells{};
    for (int i = 0; i < display::CellCount; ++i) {
        cells[i] = {assets::LogoScreen[2 * i], assets::LogoScreen[2 * i + 1]};
    }
    platform::web::DrawCells(cells.data());
}

// Starts (or starts again) the show. sound: the page plays the music at
// sampleRate; else the song keeps the clock's time silently. Returns 1 when
// the music plays, 0 when the show runs without it (said on stderr).
EMSCRIPTEN_KEEPALIVE int glyphwerk_start(int sound, int sampleRate) {
    if (Playing) music::MusicFree();
    platform::UseBackend(platform::Backend::Web);
    platform::web::UseFont(display::CellFont);
    platform::web::ClearKeys();
    music::testing::ClearScriptedPosition();
    music::web::UseSound(sound != 0 && WithMusic, sampleRate);
    shell::StartUp(WithMusic);
    Playing = true;
    if (WithMusic && music::MusicStartError()[0] != '\0') {
        std::fprintf(stderr, "glyphwerk: music: %s; without music the show stays on its opening scene\n",
                     music::MusicStartError());
        return 0;
    }
    return WithMusic ? 1 : 0;
}

// One frame: the silent path's rendering, the timeline and one key.
// Returns FramePresented and ShowEnded bits.
EMSCRIPTEN_KEEPALIVE int glyphwerk_frame() {
    if (!Playing) return ShowEnded;
    music::web::KeepTime();
    const std::uint32_t before = platform::web::PictureCount();
    shell::RunFrame();
    int result = platform::web::PictureCount() != before ? FramePresented : 0;
    if (shell::QuitFlag != 0) {
        music::MusicFree();
        Playing = false;
        result |= ShowEnded;
    }
    return result;
}

EMSCRIPTEN_KEEPALIVE void glyphwerk_key(int key) { platform::web::PushKey(key); }

EMSCRIPTEN_KEEPALIVE const std::uint8_t* glyphwerk_picture() { return platform::web::Picture().data(); }

EMSCRIPTEN_KEEPALIVE int glyphwerk_order() { return music::MusicGetOrder(); }
EMSCRIPTEN_KEEPALIVE int glyphwerk_row() { return music::MusicGetRow(); }

EMSCRIPTEN_KEEPALIVE int glyphwerk_render_audio(int frames, double heardInMicros) {
    return music::web::RenderForPage(frames, heardInMicros);
}
EMSCRIPTEN_KEEPALIVE const float* glyphwerk_audio() { return music::web::RenderedAudio(); }

// Microseconds from now to the moment the page's audio of order starts to
// be heard (negative: in the past; NaN: not rendered yet).
EMSCRIPTEN_KEEPALIVE double glyphwerk_order_heard_in(int order) {
    const std::int64_t at = music::web::OrderHeardAt(order);
    return at < 0 ? __builtin_nan("") : static_cast<double>(at - music::web::NowMicros());
}

// Frames mode over script (length bytes, need not end in NUL) from
// startTick, as `glyphwerk --frames --start-tick N`; returns the exit
// status, the records then at glyphwerk_records().
EMSCRIPTEN_KEEPALIVE int glyphwerk_frames(const char* script, int length, double startTick) {
    std::free(Records);
    Records = nullptr;
    RecordBytes = 0;
    if (length <= 0) return 0;  // no lines, no records (fmemopen takes no empty buffer)
    std::FILE* in = fmemopen(const_cast<char*>(script), static_cast<std::size_t>(length), "r");
    std::FILE* out = open_memstream(&Records, &RecordBytes);
    if (in == nullptr || out == nullptr) {
        if (in != nullptr) std::fclose(in);
        if (out != nullptr) std::fclose(out);
        return 1;
    }
    platform::UseBackend(platform::Backend::Headless);
    const int status = shell::RunFramesMode(static_cast<std::uint32_t>(startTick), in, out);
    std::fclose(in);
    std::fclose(out);
    std::fflush(stderr);
    return status;
}
EMSCRIPTEN_KEEPALIVE const char* glyphwerk_records() { return Records; }

// Draws one frame record's cells (the 8000 bytes after its flag) into the
// page's picture, as a present would, for the tests of the pictures.
EMSCRIPTEN_KEEPALIVE void glyphwerk_draw_record(const std::uint8_t* cells) {
    display::CellBuffer buffer{};
    for (int i = 0; i < display::CellCount; ++i) buffer[i] = {cells[2 * i], cells[2 * i + 1]};
    platform::web::UseFont(display::CellFont);
    platform::web::DrawCells(buffer.data());
}
EMSCRIPTEN_KEEPALIVE int glyphwerk_record_bytes() { return static_cast<int>(RecordBytes); }

}  // extern "C"
