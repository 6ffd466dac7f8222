// The cell rasteriser: one frame of cells to the 640x400 picture, as
// palette indices and as RGB, and the RGB picture enlarged 2x by the shared
// scaler. Budget: 100 us a frame on one core.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "assets/load_file.h"
#include "display/cell_raster.h"

namespace {

// Every character and attribute, so no glyph or colour is favoured.
display::CellBuffer MixedCells() {
    display::CellBuffer cells{};
    for (int i = 0; i < display::CellCount; ++i) {
        cells[i] = {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 13)};
    }
    return cells;
}

const display::CellFontBits& Font() {
    static display::CellFontBits font = [] {
        display::CellFontBits bits{};
        assets::LoadFile(GLYPHWERK_DATA_DIR "/cellfont.raw", bits);
        return bits;
    }();
    return font;
}

void BM_RasteriseIndices(benchmark::State& state) {
    const display::CellBuffer cells = MixedCells();
    static std::array<std::uint8_t, display::PicturePixels> picture;
    for (auto _ : state) {
        display::RasteriseIndices(cells, Font(), picture);
        benchmark::DoNotOptimize(picture.data());
    }
}
BENCHMARK(BM_RasteriseIndices)->Unit(benchmark::kMicrosecond);

void BM_RasteriseRgb(benchmark::State& state) {
    const display::CellBuffer cells = MixedCells();
    static std::array<std::uint32_t, display::PicturePixels> picture;
    for (auto _ : state) {
        display::RasteriseRgb(cells, Font(), picture);
        benchmark::DoNotOptimize(picture.data());
    }
}
BENCHMARK(BM_RasteriseRgb)->Unit(benchmark::kMicrosecond);

void BM_ScaleRgb2x(benchmark::State& state) {
    static std::array<std::uint32_t, display::PicturePixels> picture;
    display::RasteriseRgb(MixedCells(), Font(), picture);
    std::vector<std::uint32_t> scaled(display::PicturePixels * 4);
    for (auto _ : state) {
        display::ScalePixels(picture, display::PictureWidth, display::PictureHeight, display::PictureWidth, 2,
                             scaled, display::PictureWidth * 2);
        benchmark::DoNotOptimize(scaled.data());
    }
}
BENCHMARK(BM_ScaleRgb2x)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
