// One frame of each 2D effect, as the scenes run them, in microseconds.
// The overlays are timed on top of the effect they are drawn over, with the
// clock at the top of their bounce so that every sprite and line is drawn.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "assets/asset_buffers.h"
#include "display/canvas.h"
#include "effects/bobs.h"
#include "effects/checkerboards.h"
#include "effects/greetings.h"
#include "effects/ripple.h"
#include "effects/scrolls.h"
#include "math/trig.h"

namespace {

display::Canvas Canvas{};

// Tables as start-up leaves them; the texture and font are synthetic but of
// the real sizes and value ranges (time does not depend on their content).
void PrepareOnce() {
    static const bool ready = [] {
        math::BuildTrigTables();
        effects::BuildRippleTables();
        for (int i = 0; i < assets::CloudTextureBytes; ++i) assets::CloudTexture[i] = (i * 7 + i / 256) & 15;
        for (int i = 0; i < assets::FontBytes; ++i) assets::FontPixels[i] = static_cast<std::uint8_t>(i % 3);
        effects::BuildGreetings();
        return true;
    }();
    (void)ready;
}

template <typename Frame>
void RunFrames(benchmark::State& state, Frame frame) {
    PrepareOnce();
    std::int32_t t = 2560;
    for (auto _ : state) {
        frame(t);
        benchmark::DoNotOptimize(Canvas.data());
        benchmark::ClobberMemory();
        t += 5120;  // the next bounce's top: full load every frame
    }
}

void CheckerPlanes(benchmark::State& s) { RunFrames(s, [](std::int32_t t) { effects::DrawCheckerPlanes(Canvas, t); }); }
void RotozoomChecker(benchmark::State& s) {
    RunFrames(s, [](std::int32_t t) { effects::DrawRotozoomChecker(Canvas, t); });
}
void WarpedChecker(benchmark::State& s) { RunFrames(s, [](std::int32_t t) { effects::DrawWarpedChecker(Canvas, t); }); }
void ScrollingChecker(benchmark::State& s) {
    RunFrames(s, [](std::int32_t t) { effects::DrawScrollingChecker(Canvas, t); });
}
void RippleWithFlicker(benchmark::State& s) {
    RunFrames(s, [](std::int32_t t) {
        effects::DrawRippleTexture(Canvas, t, 3);
        effects::FlickerEvenColumns(Canvas, t, 40);
    });
}
void BobsOverRotozoom(benchmark::State& s) {
    RunFrames(s, [](std::int32_t t) {
        effects::DrawRotozoomChecker(Canvas, t);
        effects::DrawBobs(Canvas, t, 2);
    });
}
void GreetingsOverScroller(benchmark::State& s) {
    RunFrames(s, [](std::int32_t t) {
        effects::DrawScrollingChecker(Canvas, t);
        effects::DrawGreetings(Canvas, t % 25000);
    });
}
void TallScroll(benchmark::State& s) { RunFrames(s, [](std::int32_t t) { effects::DrawTallScroll(t % 20000); }); }
void WideScroll(benchmark::State& s) { RunFrames(s, [](std::int32_t t) { effects::DrawWideScroll(t % 10000); }); }

}  // namespace

BENCHMARK(CheckerPlanes)->Unit(benchmark::kMicrosecond);
BENCHMARK(RotozoomChecker)->Unit(benchmark::kMicrosecond);
BENCHMARK(WarpedChecker)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScrollingChecker)->Unit(benchmark::kMicrosecond);
BENCHMARK(RippleWithFlicker)->Unit(benchmark::kMicrosecond);
BENCHMARK(BobsOverRotozoom)->Unit(benchmark::kMicrosecond);
BENCHMARK(GreetingsOverScroller)->Unit(benchmark::kMicrosecond);
BENCHMARK(TallScroll)->Unit(benchmark::kMicrosecond);
BENCHMARK(WideScroll)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
