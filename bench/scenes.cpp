// One frame of each scene: render plus present into the cell buffer, on the
// headless backend, at a scene clock in the middle of the scene's action.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/frame_loop.h"
#include "music/music.h"
#include "shell/show_state.h"
#include "shell/timeline.h"

namespace {

struct ScenePosition {
    int order, row;
    std::int32_t clock;  // a scene clock where the scene is busy (mid-wipe for wipes)
};

// Indexed by scene number.
constexpr ScenePosition Positions[25] = {
    {0, 0, 4600},  {3, 0, 6000},   {6, 0, 1500},  {7, 0, 1500},  {7, 40, 900},   {8, 0, 1000},  {9, 0, 1000},
    {10, 54, 1000}, {11, 10, 800}, {11, 40, 1200}, {12, 0, 5000}, {14, 10, 800}, {14, 40, 1200}, {16, 0, 1000},
    {20, 0, 5000}, {23, 10, 800},  {23, 40, 1200}, {24, 0, 1000}, {27, 0, 1000}, {30, 10, 800}, {30, 40, 800},
    {30, 60, 1000}, {32, 0, 3000}, {34, 0, 500},   {34, 40, 1400},
};

void StartUpOnce() {
    static bool started = false;
    if (started) return;
    // The build's data, wherever the benchmark is started from.
    if (chdir(GLYPHWERK_DATA_DIR "/..") != 0) std::perror(GLYPHWERK_DATA_DIR);
    platform::UseBackend(platform::Backend::Headless);
    platform::headless::Reset();
    shell::StartUp(false);
    started = true;
}

void BM_SceneFrame(benchmark::State& state) {
    StartUpOnce();
    const ScenePosition& p = Positions[state.range(0)];
    music::UseScriptedPosition(p.order, p.row);
    // Past every scene, so no restart: the clock stays where it is put.
    shell::SceneCounter = 25;
    std::uint32_t tick = 1'000'000;
    for (auto _ : state) {
        shell::SceneStartTick = tick - static_cast<std::uint32_t>(p.clock);
        platform::headless::SetTick(tick);
        shell::RunSceneFrame();
        tick += 16;  // the effects move between frames as they do in the show
    }
    state.SetLabel("scene " + std::to_string(state.range(0)));
}

}  // namespace

BENCHMARK(BM_SceneFrame)->DenseRange(0, 24)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
