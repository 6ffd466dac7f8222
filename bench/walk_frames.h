#pragma once
// The 60-frames-a-second walk of every scene (bench/show60.txt, lines of
// TICK ORDER ROW, run from start tick 100000 as frames mode would) as the
// cells of its presented frames, and the thread's CPU clock, for the
// benchmarks that encode the show.

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "display/canvas.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/frame_loop.h"
#include "music/music.h"

namespace {

// The presented frames of the walk, in order.
inline std::vector<display::CellBuffer> WalkFrames(const char* scriptPath) {
    std::vector<display::CellBuffer> frames;
    std::FILE* script = std::fopen(scriptPath, "r");
    if (script == nullptr) {
        std::perror(scriptPath);
        return frames;
    }
    platform::UseBackend(platform::Backend::Headless);
    platform::headless::Reset();
    platform::headless::SetTick(100000);
    shell::StartUp(false);
    unsigned long tick = 0;
    int order = 0, row = 0;
    while (std::fscanf(script, "%lu %d %d", &tick, &order, &row) == 3) {
        platform::headless::SetTick(static_cast<std::uint32_t>(tick));
        music::UseScriptedPosition(order, row);
        const int writes = platform::headless::WriteCount();
        shell::RunFrame();
        if (platform::headless::WriteCount() != writes) frames.push_back(platform::headless::LastCells());
    }
    std::fclose(script);
    return frames;
}

// The thread's CPU time: on a machine shared with builds the wall clock
// counts other programs' turns as well.
inline double CpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

}  // namespace
