// Presenting and encoding frames for the terminal, on three kinds of
// sequence, in microseconds and bytes a frame (60 frames a second):
//   plasma: half blocks where about three quarters of the cells change;
//   scroll: a text picture scrolling one row every 40 ms;
//   wipe:   a picture wiped away in blocks to moving half blocks.
// naive_bytes is a full redraw in 16 colours (a CUP per row, both colours
// and the glyph per cell) of the same frames, for scale; changed_cells counts
// the cells that look different from the frame before.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "display/canvas.h"
#include "display/present.h"
#include "math/trig.h"
#include "platform/platform.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/encoder.h"
#include "platform/terminal/layout.h"

namespace {

using display::Canvas;
using display::CanvasHeight;
using display::CanvasWidth;
using display::CellCount;
using display::RevealMask;
using display::ScreenColumns;
using display::ScreenRows;
using display::TextRowBytes;

constexpr int FrameMs = 1000 / 60;

std::uint32_t Random(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

void Prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    platform::UseBackend(platform::Backend::Headless);
    math::BuildTrigTables();
}

void DrawPlasma(Canvas& canvas, int t) {
    for (int y = 0; y < CanvasHeight; ++y) {
        for (int x = 0; x < CanvasWidth; ++x) {
            const std::int32_t v = math::SinTab[(x * 23 + t * 3) & math::AngleMask] +
                                   math::SinTab[(y * 31 - t * 2) & math::AngleMask] +
                                   math::SinTab[((x + y) * 17 + t * 5) & math::AngleMask];
            canvas[y * CanvasWidth + x] = static_cast<std::uint8_t>((v >> 13) & 15);
        }
    }
}

// A picture in text-mode characters: colour runs of letters, shades and
// blocks over blank stretches, the way drawn text pictures look.
std::vector<std::uint8_t> MakeTextPicture(int rows) {
    std::vector<std::uint8_t> sheet(static_cast<std::size_t>(rows) * TextRowBytes);
    constexpr std::array<std::uint8_t, 12> Glyphs = {'#', '@', 'o', '.', ':', 176, 177, 178, 219, 220, 223, 'W'};
    constexpr std::array<std::uint8_t, 8> Attributes = {0x07, 0x0f, 0x04, 0x0c, 0x01, 0x09, 0x4e, 0x1b};
    std::uint32_t seed = 99;
    for (int row = 0; row < rows; ++row) {
        int column = 0;
        while (column < ScreenColumns) {
            const int run = 2 + static_cast<int>(Random(seed) % 12);
            const bool blank = Random(seed) % 3 == 0;
            const std::uint8_t attribute = Attributes[Random(seed) % Attributes.size()];
            for (int i = 0; i < run && column < ScreenColumns; ++i, ++column) {
                const std::size_t at = static_cast<std::size_t>(row) * TextRowBytes + 2 * column;
                sheet[at] = blank ? ' ' : Glyphs[Random(seed) % Glyphs.size()];
                sheet[at + 1] = blank ? 0x00 : attribute;
            }
        }
    }
    return sheet;
}

display::TextScreenView Window(const std::vector<std::uint8_t>& sheet, int row) {
    return display::TextScreenView(sheet.data() + static_cast<std::size_t>(row) * TextRowBytes, display::TextScreenBytes);
}

int NaiveBytes(const display::CellBuffer& cells) {
    int bytes = 0;
    for (int row = 0; row < ScreenRows; ++row) {
        bytes += row < 9 ? 6 : 7;  // CSI row;1H
        for (int c = 0; c < ScreenColumns; ++c) {
            const auto& cell = cells[row * ScreenColumns + c];
            bytes += 9 + static_cast<int>(platform::terminal::Cp437Utf8[cell.character].size());
        }
    }
    return bytes;
}

// Bytes, naive bytes and changed cells a frame over frames 1..count-1, after
// the screen shows frame 0.
struct SequenceFigures {
    double bytes = 0, naive = 0, changed = 0;
};

template <typename PresentFrame>
SequenceFigures MeasureSequence(int count, PresentFrame present) {
    SequenceFigures figures;
    present(0);
    platform::terminal::EncodeFrame(display::Cells.data());
    for (int frame = 1; frame < count; ++frame) {
        const display::CellBuffer before = display::Cells;
        present(frame);
        figures.bytes += static_cast<double>(platform::terminal::EncodeFrame(display::Cells.data()).size());
        figures.naive += NaiveBytes(display::Cells);
        for (int i = 0; i < CellCount; ++i) {
            figures.changed += platform::terminal::LookOf(before[i]) != platform::terminal::LookOf(display::Cells[i]);
        }
    }
    const double frames = count - 1;
    return {figures.bytes / frames, figures.naive / frames, figures.changed / frames};
}

// Times presenting and encoding frames 1..count-1, the screen starting from
// frame 0 each round.
template <typename PresentFrame>
void RunSequence(benchmark::State& state, int count, PresentFrame present) {
    Prepare();
    const bool truecolor = state.range(0) != 0;
    const auto layout = platform::terminal::ComputeLayout(ScreenColumns, ScreenRows, ScreenColumns, ScreenRows);
    platform::terminal::ResetEncoder(layout, truecolor, platform::terminal::CellWidth::Narrow);
    const SequenceFigures figures = MeasureSequence(count, present);
    double frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform::terminal::ResetEncoder(layout, truecolor, platform::terminal::CellWidth::Narrow);
        present(0);
        platform::terminal::EncodeFrame(display::Cells.data());
        state.ResumeTiming();
        for (int frame = 1; frame < count; ++frame) {
            present(frame);
            benchmark::DoNotOptimize(platform::terminal::EncodeFrame(display::Cells.data()).size());
        }
        frames += count - 1;
    }
    state.counters["us_per_frame"] = benchmark::Counter(frames / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_frame"] = figures.bytes;
    state.counters["naive_bytes"] = figures.naive;
    state.counters["changed_cells"] = figures.changed;
}

void Plasma(benchmark::State& state) {
    constexpr int Count = 120;
    static std::vector<Canvas> canvases(Count);
    for (int i = 0; i < Count; ++i) DrawPlasma(canvases[i], i * FrameMs);
    RunSequence(state, Count, [](int frame) { display::PresentCanvas(canvases[frame]); });
}

void Scroll(benchmark::State& state) {
    constexpr int Count = 300;
    static const std::vector<std::uint8_t> sheet = MakeTextPicture(ScreenRows + Count * FrameMs / 40 + 1);
    static const Canvas black{};
    static RevealMask all;
    all.fill(1);
    RunSequence(state, Count, [](int frame) {
        display::PresentMasked(black, Window(sheet, frame * FrameMs / 40), all);
    });
}

void Wipe(benchmark::State& state) {
    constexpr int Count = 90;
    constexpr int BlockColumns = 4, BlockRows = 2;
    static const std::vector<std::uint8_t> sheet = MakeTextPicture(ScreenRows);
    // Each 4x2-cell block goes at its own frame, in a shuffled order.
    static std::array<int, CellCount> revealFrame;
    std::uint32_t seed = 5;
    constexpr int Blocks = (ScreenColumns / BlockColumns) * (ScreenRows / BlockRows);
    std::array<int, Blocks> order;
    for (int b = 0; b < Blocks; ++b) order[b] = b;
    for (int b = Blocks - 1; b > 0; --b) std::swap(order[b], order[Random(seed) % (b + 1)]);
    for (int b = 0; b < Blocks; ++b) {
        const int bx = order[b] % (ScreenColumns / BlockColumns), by = order[b] / (ScreenColumns / BlockColumns);
        for (int r = 0; r < BlockRows; ++r) {
            for (int c = 0; c < BlockColumns; ++c) {
                revealFrame[(by * BlockRows + r) * ScreenColumns + bx * BlockColumns + c] = 1 + b * (Count - 2) / Blocks;
            }
        }
    }
    // Moving half blocks: a checkerboard of 12-pixel squares sliding two
    // pixels a frame to the right and one down.
    static std::vector<Canvas> canvases(Count);
    static std::vector<RevealMask> masks(Count);
    for (int f = 0; f < Count; ++f) {
        for (int y = 0; y < CanvasHeight; ++y) {
            for (int x = 0; x < CanvasWidth; ++x) {
                canvases[f][y * CanvasWidth + x] = (((x - 2 * f + 1200) / 12 + (y - f + 1200) / 12) & 1) ? 9 : 1;
            }
        }
        for (int i = 0; i < CellCount; ++i) masks[f][i] = revealFrame[i] > f ? 1 : 0;
    }
    RunSequence(state, Count, [](int frame) {
        display::PresentMasked(canvases[frame], Window(sheet, 0), masks[frame]);
    });
}

}  // namespace

// truecolor:1 sends 24-bit colours of the console palette instead.
BENCHMARK(Plasma)->ArgName("truecolor")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Scroll)->ArgName("truecolor")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Wipe)->ArgName("truecolor")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
