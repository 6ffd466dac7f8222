#include "shell/scene_report.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "music/music.h"

namespace shell {

namespace {

std::FILE* Report = nullptr;
std::uint32_t OriginTick = 0;

}  // namespace

void StartSceneReport(std::uint32_t musicStartTick) {
    OriginTick = musicStartTick;
    if (Report != nullptr) std::fclose(Report);
    Report = nullptr;
    const char* path = std::getenv("GLYPHWERK_SCENE_REPORT");
    if (path == nullptr || *path == '\0') return;
    Report = std::fopen(path, "w");
    if (Report == nullptr) std::fprintf(stderr, "glyphwerk: GLYPHWERK_SCENE_REPORT: cannot write the file named\n");
    ReportSceneStart(0, musicStartTick);
}

// Written and flushed at once: a test reads it while the show runs, and a
// scene starts a few dozen times a show, never every frame.
void ReportSceneStart(int scene, std::uint32_t tick) {
    if (Report == nullptr) return;
    const std::uint32_t showMs = tick - OriginTick;  // unsigned: the tick wraps
    const long long wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    std::fprintf(Report, "%lld %lu %d %d %d\n", wallMs, static_cast<unsigned long>(showMs),
                 static_cast<int>(music::MusicGetOrder()), static_cast<int>(music::MusicGetRow()), scene);
    std::fflush(Report);
}

}  // namespace shell
