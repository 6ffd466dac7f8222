// Per-frame cost of the two mesh scenes: the flower (scenes 2 and 3) and
// the tube (scene 17), each drawn into the canvas as the timeline does.
#include <benchmark/benchmark.h>

#include <string>

#include "display/canvas.h"
#include "math/trig.h"
#include "render3d/mesh.h"
#include "render3d/mesh_scenes.h"
#include "render3d/tube.h"

namespace {

void PrepareMeshScenes() {
    math::BuildTrigTables();
    render3d::BuildCameraPaths();
    render3d::BuildTube(render3d::TubeMesh, render3d::TubeRings);
    render3d::LoadMesh((std::string(GLYPHWERK_DATA_DIR) + "/kukka01.3df").c_str(), render3d::FlowerMesh, 1);
}

display::Canvas Frame{};

// The flower is on screen for the first two seconds of its scene, gliding
// in and then flying past the camera; the clock walks through that stretch.
void BM_FlowerScene(benchmark::State& state) {
    PrepareMeshScenes();
    std::int32_t t = 0;
    for (auto _ : state) {
        render3d::DrawFlowerScene(Frame, t, 0);
        benchmark::DoNotOptimize(Frame.data());
        t = (t + 7) % 2048;
    }
}
BENCHMARK(BM_FlowerScene);

// The flower centred and whole, five units away: the most faces it draws.
void BM_FlowerSceneCentred(benchmark::State& state) {
    PrepareMeshScenes();
    std::int32_t t = 1024;
    for (auto _ : state) {
        render3d::DrawFlowerScene(Frame, t, 1);
        benchmark::DoNotOptimize(Frame.data());
        t = 1024 + (t + 1) % 64;
    }
}
BENCHMARK(BM_FlowerSceneCentred);

// Texture, vertices and the render, as every frame of the tube scene does.
void BM_TubeScene(benchmark::State& state) {
    PrepareMeshScenes();
    std::int32_t t = 0;
    for (auto _ : state) {
        render3d::DrawTubeScene(Frame, t);
        benchmark::DoNotOptimize(Frame.data());
        t += 17;
    }
}
BENCHMARK(BM_TubeScene);

}  // namespace

BENCHMARK_MAIN();
