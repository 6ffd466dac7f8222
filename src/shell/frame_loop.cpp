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

void RunFrame() {
    RunSceneFrame();
    // One key per frame: Escape quits, any other key clears the flag, so a
    // key read in the frame that found no scene buys exactly one more frame.
    if (platform::KeyWaiting()) {
        QuitFlag = platform::ReadKey() == platform::EscapeKey ? 1 : 0;
    }
}

int RunShow() {
    StartUp(true);
    while (QuitFlag == 0) {
        RunFrame();
    }
    music::MusicFree();
    return 0;
}

}  // namespace shell
