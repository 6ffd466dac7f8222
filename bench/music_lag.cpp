// How far the reported position trails the music on the silent path: a
// fixture of four 64-row patterns at speed 4 and 125 BPM (80 ms a row,
// 20.5 s in all) is played by the clock-paced thread while the main thread
// polls order and row; each row's lag is the time it was first seen minus
// its ideal start (start + rows * 80 ms). The start is the moment MusicStart
// returns, as for the show, whose scene clock starts then too. The silent
// path renders ahead and notes when each row is due, so the lag is the
// reader's alone: target max at most 2 ms, however late the thread wakes.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "../tests/unit/music_xm_fixture.h"
#include "music/music.h"

namespace {

constexpr int Patterns = 4;
constexpr int RowsPerPattern = 64;
constexpr double RowSeconds = 0.08;

void SilentPathRowLag(benchmark::State& state) {
    const std::string path = "/tmp/glyphwerk_bench_music_lag.xm";
    if (!xmfixture::Write(path, xmfixture::PlainSong(Patterns))) {
        state.SkipWithError("cannot write the fixture module");
        return;
    }
    music::PrepareAudio(true);  // the silent, clock-paced path
    // The observer must not be the one that is late: on a busy machine an
    // ordinary thread may wait tens of milliseconds for a core. Real-time
    // priority where granted (the figure then measures the player alone).
    sched_param param{};
    param.sched_priority = 2;
    const bool realTime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        if (music::MusicStart(path.c_str()) != 1) {
            state.SkipWithError("cannot start the fixture module");
            return;
        }
        const Clock::time_point start = Clock::now();
        int seen = 0;      // next row index to look for; index = order * 64 + row
        int observed = 0;  // rows whose start was seen (a late poll may miss one)
        std::array<double, Patterns * RowsPerPattern> lags{};
        while (music::MusicGetOrder() < Patterns) {
            const int index = music::MusicGetOrder() * RowsPerPattern + music::MusicGetRow();
            if (index >= seen) {
                const double lag =
                    std::chrono::duration<double>(Clock::now() - start).count() - index * RowSeconds;
                lags[static_cast<std::size_t>(observed++)] = lag;
                seen = index + 1;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        music::MusicFree();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        std::sort(lags.begin(), lags.begin() + observed);
        double sum = 0;
        for (int i = 0; i < observed; ++i) sum += lags[static_cast<std::size_t>(i)];
        state.counters["rows"] = observed;
        state.counters["observer_real_time"] = realTime ? 1 : 0;
        state.counters["mean_lag_ms"] = sum / observed * 1000.0;
        state.counters["p99_lag_ms"] = lags[static_cast<std::size_t>(observed * 99 / 100)] * 1000.0;
        state.counters["max_lag_ms"] = lags[static_cast<std::size_t>(observed - 1)] * 1000.0;
    }
    std::remove(path.c_str());
}
BENCHMARK(SilentPathRowLag)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
