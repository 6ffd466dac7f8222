// The end-to-end audio check's helper, in two modes:
//
//   music_play_fixture play <module path to write>
//     Writes a small fixture module and plays it through the audio device:
//     a square-wave A-4 held for 16 rows at speed 4 and 125 BPM, so 1.28 s
//     of tone, then the song ends. Exit 0 when played to the end, 3 when no
//     audio device opened, 1 on any other failure.
//
//   music_play_fixture analyze <recording.raw>
//     Reads a recording (signed 16-bit little-endian stereo at 44.1 kHz) and
//     checks that it holds the fixture's sound: a tone of the expected pitch
//     and length, and nothing else. Prints the figures; exit 0 when they
//     match, 1 when not.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "../unit/music_xm_fixture.h"
#include "music/music.h"

namespace {

constexpr int RecordingRate = 44100;
constexpr int FixtureRows = 16;
constexpr double FixtureSeconds = FixtureRows * 0.08;
// C-4 plays a sample at 8363 Hz; A-4 is nine semitones above it, and one
// period of the square wave is squarePeriod samples long.
const double FixturePitch = 8363.0 * std::pow(2.0, 9.0 / 12.0) / xmfixture::Song{}.squarePeriod;

int Play(const char* path) {
    xmfixture::Song song;
    xmfixture::Pattern& pattern = song.AddPattern(FixtureRows);
    pattern.At(0, 0) = xmfixture::Cell{xmfixture::NoteA4, 1, 0, 0, 0};
    song.orders = {0};
    if (!xmfixture::Write(path, song)) {
        std::fprintf(stderr, "music_play_fixture: cannot write %s\n", path);
        return 1;
    }

    music::PrepareAudio(false);
    if (!music::PlaysThroughDevice()) return 3;
    if (music::MusicStart(path) != 1) {
        std::fprintf(stderr, "music_play_fixture: cannot start %s\n", path);
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    while (music::MusicGetOrder() < 1) {  // past the one order: the song has ended
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) {
            std::fputs("music_play_fixture: the song did not end within 10 s\n", stderr);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Let the device play out what it still buffers before it is paused.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    music::MusicFree();
    std::printf("played to the end in %.3f s\n", seconds);
    return 0;
}

// Reads the left channel of a recording (both carry the centred tone).
std::vector<int> ReadLeft(const char* path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<int> left;
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        left.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                 static_cast<std::uint8_t>(bytes[i + 1]) << 8));
    }
    return left;
}

// A test sound server may drop out for a few milliseconds under load (the
// null sink does so with any client asking for low latency), so the tone is
// measured by the time it sounds, gaps left out, and its pitch by the median
// period: both stay true across dropouts, and both tell the fixture played
// once from anything else.
int Analyze(const char* path) {
    const std::vector<int> samples = ReadLeft(path);
    const auto count = static_cast<std::ptrdiff_t>(samples.size());
    constexpr int Loud = 1638;    // 5% of full scale; the tone's square wave is far above
    constexpr int Reach = 60;     // over half a period: a sample this close to a loud one sounds
    std::vector<std::ptrdiff_t> loud;
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        if (std::abs(samples[static_cast<std::size_t>(i)]) > Loud) loud.push_back(i);
    }
    if (loud.empty()) {
        std::printf("recording of %.3f s is silent\n", static_cast<double>(count) / RecordingRate);
        return 1;
    }
    // Sounding time: the loud samples' neighbourhoods, merged; each break
    // between them is a gap.
    std::ptrdiff_t sounding = 0;
    int gaps = 0;
    std::ptrdiff_t runStart = loud.front();
    std::ptrdiff_t runEnd = loud.front();
    for (const std::ptrdiff_t i : loud) {
        if (i - runEnd > 2 * Reach) {
            sounding += runEnd - runStart + 1;
            ++gaps;
            runStart = i;
        }
        runEnd = i;
    }
    sounding += runEnd - runStart + 1;

    // Periods: from one rise through zero to the next, with hysteresis.
    std::vector<std::ptrdiff_t> periods;
    std::ptrdiff_t lastRise = -1;
    int side = 0;
    for (std::ptrdiff_t i = loud.front(); i <= loud.back(); ++i) {
        const int s = samples[static_cast<std::size_t>(i)];
        const int now = s > Loud ? 1 : s < -Loud ? -1 : side;
        if (side == -1 && now == 1) {
            if (lastRise >= 0) periods.push_back(i - lastRise);
            lastRise = i;
        }
        side = now;
    }
    if (periods.empty()) {
        std::puts("no periodic tone in the recording");
        return 1;
    }
    std::sort(periods.begin(), periods.end());
    const std::ptrdiff_t median = periods[periods.size() / 2];
    double sum = 0;
    int used = 0;
    for (const std::ptrdiff_t p : periods) {
        if (2 * p > median && 2 * p < 3 * median) {  // a period across a gap is no period
            sum += static_cast<double>(p);
            ++used;
        }
    }
    const double pitch = RecordingRate / (sum / used);
    const double seconds = static_cast<double>(sounding) / RecordingRate;
    std::printf("recording %.3f s: tone sounds %.3f s (expected %.3f) with %d dropouts, pitch %.1f Hz (expected %.1f)\n",
                static_cast<double>(count) / RecordingRate, seconds, FixtureSeconds, gaps, pitch, FixturePitch);
    // The player's short volume ramp at the end may add a few milliseconds.
    const bool lengthOk = seconds > FixtureSeconds - 0.04 && seconds < FixtureSeconds + 0.08;
    const bool pitchOk = std::abs(pitch - FixturePitch) < FixturePitch * 0.02;
    if (!lengthOk) std::puts("wrong length: not the fixture played once");
    if (!pitchOk) std::puts("wrong pitch: not the fixture's tone");
    return lengthOk && pitchOk ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "play") == 0) return Play(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "analyze") == 0) return Analyze(argv[2]);
    std::fputs("usage: music_play_fixture play <module path> | analyze <recording.raw>\n", stderr);
    return 1;
}
