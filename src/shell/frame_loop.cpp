#include "shell/frame_loop.h"

#include "display/canvas.h"
#include "shell/prepare_startup.h"
#include "math/trig.h"
#include "platform/platform.h"
#include "music/music.h"
#include "shell/scene_report.h"
#include "shell/show_state.h"
#include "shell/timeline.h"

namespace shell {

std::int32_t QuitFlag = 0;
std::int32_t SceneCounter = 0;
std::uint32_t SceneStartTick = 0;

void StartUp(bool withMusic) {
    platform::SetConsoleTitle(ConsoleTitle);
    platform::SetupConsole(display::ScreenColumns, display::ScreenRows);
    math::BuildTrigTables();
    shell::PrepareStartup();
    if (withMusic) {
        music::MusicStart(music::ModulePath);  // a failure leaves the show silent
    }
    SceneStartTick = platform::GetTickCount();
    SceneCounter = 0;
    QuitFlag = 0;
    if (withMusic) StartSceneReport(SceneStartTick);
}

namespace {

// Keys read at most in one frame, so that input arriving endlessly cannot
// hold the show in one frame.
constexpr int MostKeysPerFrame = 1 << 16;

}  // namespace

void RunFrame() {
    RunSceneFrame();
    // Every key waiting is read, so that an Escape behind a paste or fast
    // typing ends the show after this frame, not one key a frame later.
    // Other keys are ignored but clear the flag, so a key read in the frame
    // that found no scene buys exactly one more frame.
    for (int read = 0; read < MostKeysPerFrame && platform::KeyWaiting(); ++read) {
        if (platform::ReadKey() == platform::EscapeKey) {
            QuitFlag = 1;
            return;
        }
        QuitFlag = 0;
    }
}

int RunShow(bool withMusic) {
    StartUp(withMusic);
    while (QuitFlag == 0) {
        RunFrame();
    }
    music::MusicFree();
    return 0;
}

}  // namespace shell
