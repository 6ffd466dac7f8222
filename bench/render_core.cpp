// Per-frame cost of the geometry core: each dot-object cloud drawn over a
// cleared canvas, and batches of triangles such as one mesh frame fills.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "display/colour_ramps.h"
#include "effects/dot_objects.h"
#include "math/trig.h"
#include "render3d/depth_sort.h"
#include "render3d/fillers.h"
#include "render3d/depth_correct_filler.h"
#include "render3d/transform.h"

namespace {

void Prepare() {
    static const bool ready = [] {
        math::BuildTrigTables();
        effects::BuildPointClouds();
        return true;
    }();
    benchmark::DoNotOptimize(ready);
}

// One frame of a cloud, the clock stepping 20 ms a frame so the rotation,
// the depth order and the bounce all change as they do in the show.
void DotObjectsFrame(benchmark::State& state) {
    Prepare();
    display::Canvas canvas{};
    std::int32_t t = 0;
    for (auto _ : state) {
        canvas.fill(1);
        effects::DrawDotObjects(canvas, 2560 + (t % 5120), static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(canvas.data());
        t += 20;
    }
}
BENCHMARK(DotObjectsFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->ArgName("cloud");

// The stages of the cube grid's frame, for where its time goes.
void CubeTransformAndProject(benchmark::State& state) {
    Prepare();
    static std::array<std::int32_t, 3 * 4096> transformed, projected;
    for (auto _ : state) {
        render3d::BuildRotation(100, 150, 66);
        render3d::TransformPoints(effects::PointClouds[0].points, transformed, 0, 0, 0, 4096);
        render3d::ProjectPoints(transformed, projected, 4096, 1280, 800, -327680);
        benchmark::DoNotOptimize(projected.data());
    }
}
BENCHMARK(CubeTransformAndProject);

void CubeDepthSort(benchmark::State& state) {
    Prepare();
    static std::array<std::int32_t, 3 * 4096> transformed, projected;
    static std::array<std::int32_t, 4096> order;
    render3d::BuildRotation(100, 150, 66);
    render3d::TransformPoints(effects::PointClouds[0].points, transformed, 0, 0, 0, 4096);
    render3d::ProjectPoints(transformed, projected, 4096, 1280, 800, -327680);
    for (auto _ : state) {
        render3d::SortPointsByDepth(effects::PointClouds[0].order, projected, order, 4096);
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(CubeDepthSort);

// A mesh-like batch: a 40 x 25 grid of 4 x 4-pixel quads, two triangles
// each (2000 triangles), every vertex jittered, covering the whole canvas
// once, as a close smooth mesh does; attributes vary across the grid.
struct Batch {
    std::vector<std::array<std::int32_t, 15>> triangles;  // x, y, i, u, v per vertex
};

const Batch& GridBatch() {
    static const Batch batch = [] {
        Batch b;
        auto vertex = [](int gx, int gy) {
            const std::int32_t jitterX = ((gx * 7 + gy * 13) % 9) - 4, jitterY = ((gx * 11 + gy * 5) % 9) - 4;
            const std::int32_t x = gx * 64 + (gx > 0 && gx < 40 ? jitterX : 0);
            const std::int32_t y = gy * 64 + (gy > 0 && gy < 25 ? jitterY : 0);
            return std::array<std::int32_t, 5>{x, y, (gx * 6 + gy * 4) & 255, gx * 200, gy * 300};
        };
        for (int gy = 0; gy < 25; ++gy)
            for (int gx = 0; gx < 40; ++gx) {
                const auto a = vertex(gx, gy), c = vertex(gx + 1, gy), d = vertex(gx + 1, gy + 1),
                           e = vertex(gx, gy + 1);
                for (const auto& tri : {std::array{a, c, d}, std::array{a, d, e}}) {
                    std::array<std::int32_t, 15> flat{};
                    for (int k = 0; k < 3; ++k)
                        for (int f = 0; f < 5; ++f) flat[5 * k + f] = tri[k][f];
                    b.triangles.push_back(flat);
                }
            }
        return b;
    }();
    return batch;
}

std::array<std::uint8_t, render3d::TexturePageTexels> Texture{};

void FillBatch(benchmark::State& state) {
    const Batch& batch = GridBatch();
    const render3d::TexturePage page(Texture);
    display::Canvas canvas{};
    const int which = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (const auto& t : batch.triangles) {
            switch (which) {
                case 0:
                    render3d::FillFlatTriangle(canvas, t[0], t[1], t[5], t[6], t[10], t[11], 9);
                    break;
                case 1:
                    render3d::FillShadedTriangle(canvas, display::GreenRamp, t[0], t[1], t[5], t[6], t[10], t[11],
                                                 t[2], t[7], t[12]);
                    break;
                case 2:
                    render3d::FillAffineTriangle(canvas, page, t[0], t[1], t[5], t[6], t[10], t[11], t[3], t[4],
                                                 t[8], t[9], t[13], t[14]);
                    break;
                default:
                    render3d::FillPerspectiveTriangle(canvas, page, t[0], t[1], 70000 + t[0] * 20, t[5], t[6],
                                                      70000 + t[5] * 20, t[10], t[11], 70000 + t[10] * 20, t[3],
                                                      t[4], t[8], t[9], t[13], t[14]);
                    break;
            }
        }
        benchmark::DoNotOptimize(canvas.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(batch.triangles.size()));
}
// 0 flat, 1 shaded, 2 affine, 3 perspective.
BENCHMARK(FillBatch)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->ArgName("filler");

}  // namespace

BENCHMARK_MAIN();
