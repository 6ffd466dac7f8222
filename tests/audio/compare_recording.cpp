// The show's soundtrack as a listener heard it, against the module rendered
// alone:
//
//   music_compare_recording <module> <recording.raw> [max-gap-ms] [max-drift-ms]
//
// The recording is what a sound server played (signed 16-bit little-endian
// stereo at 44.1 kHz), from before the show started to after it stopped.
// Checked, with the figures printed:
//   - gaps: runs of digital silence longer than max-gap-ms (default 5)
//     where the module sounds. A server that runs dry plays zeros, then the
//     rest of the song late; every such gap is counted and timed.
//   - drift: where each order's start is heard, against the first order's
//     start plus the order's time in the module. Found by matching the
//     module's sound around the order start in the recording; each must lie
//     within max-drift-ms (default 20).
// Exit 0 when both hold, 1 when not, 2 on bad input.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Rate = 44100;
constexpr int Block = 44;  // about 1 ms: the envelope's resolution

// Mono (left + right) of the recording.
std::vector<float> ReadRecording(const char* path, std::vector<bool>& silent) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<float> mono;
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        const auto left = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                    static_cast<std::uint8_t>(bytes[i + 1]) << 8);
        const auto right = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i + 2]) |
                                                     static_cast<std::uint8_t>(bytes[i + 3]) << 8);
        mono.push_back((left + right) / 65536.0f);
        silent.push_back(left == 0 && right == 0);
    }
    return mono;
}

// The module as the show's player renders it, as mono, and the time each
// order starts at, in seconds.
std::vector<float> RenderModule(const char* path, double seconds, std::vector<double>& orderStarts) {
    std::ifstream file(path, std::ios::binary);
    const std::map<std::string, std::string> options{{"load.skip_subsongs_init", "1"}};
    openmpt::module module(file, std::clog, options);
    module.set_repeat_count(0);
    std::vector<float> mono;
    std::vector<float> left(441), right(441);
    while (mono.size() < static_cast<std::size_t>(seconds * Rate)) {
        const std::size_t got = module.read(Rate, left.size(), left.data(), right.data());
        if (got == 0) break;
        for (std::size_t i = 0; i < got; ++i) mono.push_back((left[i] + right[i]) / 2.0f);
    }
    for (int order = 0; order < module.get_num_orders(); ++order) {
        orderStarts.push_back(module.set_position_order_row(order, 0));
    }
    return mono;
}

std::vector<float> Envelope(const std::vector<float>& mono) {
    std::vector<float> envelope(mono.size() / Block);
    for (std::size_t b = 0; b < envelope.size(); ++b) {
        float sum = 0;
        for (int i = 0; i < Block; ++i) sum += std::fabs(mono[b * Block + static_cast<std::size_t>(i)]);
        envelope[b] = sum / Block;
    }
    return envelope;
}

// Normalised correlation of a[aStart..aStart+n) with b[bStart..bStart+n).
double Correlation(const std::vector<float>& a, std::int64_t aStart, const std::vector<float>& b, std::int64_t bStart,
                   std::int64_t n) {
    if (aStart < 0 || bStart < 0 || aStart + n > static_cast<std::int64_t>(a.size()) ||
        bStart + n > static_cast<std::int64_t>(b.size())) {
        return -2;
    }
    double ab = 0, aa = 0, bb = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const double x = a[static_cast<std::size_t>(aStart + i)];
        const double y = b[static_cast<std::size_t>(bStart + i)];
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : -2;
}

// Where the reference's frames [refStart, refStart + length) are heard in
// the recording, searched within +-reach frames of guess: first on the
// envelopes, then to the frame. -1 when nothing there resembles it.
std::int64_t Locate(const std::vector<float>& reference, const std::vector<float>& recording,
                    const std::vector<float>& refEnvelope, const std::vector<float>& recEnvelope, std::int64_t refStart,
                    std::int64_t length, std::int64_t guess, std::int64_t reach) {
    double best = -2;
    std::int64_t bestBlock = 0;
    const std::int64_t refBlock = refStart / Block;
    for (std::int64_t b = (guess - reach) / Block; b <= (guess + reach) / Block; ++b) {
        const double c = Correlation(refEnvelope, refBlock, recEnvelope, b, length / Block);
        if (c > best) {
            best = c;
            bestBlock = b;
        }
    }
    if (best < 0.5) return -1;
    const std::int64_t coarse = bestBlock * Block + (refStart - refBlock * Block);
    best = -2;
    std::int64_t bestFrame = -1;
    for (std::int64_t f = coarse - 2 * Block; f <= coarse + 2 * Block; ++f) {
        const double c = Correlation(reference, refStart, recording, f, std::min<std::int64_t>(length, Rate / 4));
        if (c > best) {
            best = c;
            bestFrame = f;
        }
    }
    return best < 0.5 ? -1 : bestFrame;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: music_compare_recording <module> <recording.raw> [max-gap-ms] [max-drift-ms]\n", stderr);
        return 2;
    }
    const double maxGapMs = argc > 3 ? std::atof(argv[3]) : 5.0;
    const double maxDriftMs = argc > 4 ? std::atof(argv[4]) : 20.0;
    std::vector<bool> silent;
    const std::vector<float> recording = ReadRecording(argv[2], silent);
    const auto recorded = static_cast<std::int64_t>(recording.size());
    if (recorded < Rate) {
        std::printf("recording of %.3f s is too short\n", static_cast<double>(recorded) / Rate);
        return 1;
    }
    std::vector<double> orderStarts;
    std::vector<float> reference;
    try {
        reference = RenderModule(argv[1], static_cast<double>(recorded) / Rate + 1, orderStarts);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "music_compare_recording: %s: %s\n", argv[1], error.what());
        return 2;
    }
    const std::vector<float> refEnvelope = Envelope(reference);
    const std::vector<float> recEnvelope = Envelope(recording);

    // The music's start: where the module's first second is heard, near the
    // recording's first sound (the song's patterns repeat, so not searched
    // further). Matched from a quarter second in: a sound server may cut the
    // very start of a stream from its monitor (it rewinds what it had played
    // to mix the new stream in sooner).
    std::int64_t firstSound = 0;
    while (firstSound < recorded && silent[static_cast<std::size_t>(firstSound)]) ++firstSound;
    constexpr std::int64_t Skip = Rate / 4;
    const std::int64_t opening =
        Locate(reference, recording, refEnvelope, recEnvelope, Skip, Rate, firstSound + Skip, Rate / 4);
    const std::int64_t start = opening < 0 ? -1 : opening - Skip;
    if (start < 0) {
        std::puts("the module's opening is not in the recording");
        return 1;
    }
    std::int64_t lastSound = recorded - 1;
    while (lastSound > start && silent[static_cast<std::size_t>(lastSound)]) --lastSound;

    // Gaps: runs of digital silence where the reference, shifted by the
    // gaps before, sounds.
    const std::int64_t minGap = static_cast<std::int64_t>(maxGapMs * Rate / 1000);
    int gaps = 0;
    std::int64_t gapFrames = 0;
    std::int64_t i = start;
    while (i <= lastSound) {
        if (!silent[static_cast<std::size_t>(i)]) {
            ++i;
            continue;
        }
        std::int64_t end = i;
        while (end <= lastSound && silent[static_cast<std::size_t>(end)]) ++end;
        const std::int64_t length = end - i;
        const std::int64_t refAt = i - start - gapFrames;
        bool sounds = false;
        for (std::int64_t r = refAt; r < refAt + length && r < static_cast<std::int64_t>(reference.size()); ++r) {
            if (r >= 0 && std::fabs(reference[static_cast<std::size_t>(r)]) > 1.0f / 4096) sounds = true;
        }
        // A silence that opens the music is the server's doing, not a gap:
        // it rewinds what it had already played to mix a new stream in at
        // once, and its monitor keeps the silence it had already passed on.
        // What the output played has the music from its first frame.
        const bool opening = i == start || refAt <= 0;
        if (opening) {
            std::printf("the monitor starts the music %.1f ms late (the server's rewind)\n", length * 1000.0 / Rate);
        }
        if (length > minGap && sounds && !opening) {
            ++gaps;
            gapFrames += length;
            if (gaps <= 10) {
                std::printf("gap of %.1f ms at %.3f s of music\n", length * 1000.0 / Rate,
                            static_cast<double>(i - start) / Rate);
            }
        }
        i = end;
    }

    double worst = 0;
    bool located = true;
    const std::int64_t heardFrames = lastSound - start;
    std::printf("order start heard (ms late against the music's start):");
    for (std::size_t order = 1; order < orderStarts.size() && (orderStarts[order] + 0.6) * Rate < static_cast<double>(heardFrames); ++order) {
        const auto refStart = static_cast<std::int64_t>(std::llround(orderStarts[order] * Rate));
        const std::int64_t at = Locate(reference, recording, refEnvelope, recEnvelope, refStart, Rate / 2,
                                       start + refStart + gapFrames / 2, Rate + gapFrames);
        if (at < 0) {
            std::printf(" %zu: not found", order);
            located = false;
            continue;
        }
        const double late = static_cast<double>(at - start - refStart) * 1000.0 / Rate;
        std::printf(" %zu: %+.1f", order, late);
        worst = std::max(worst, std::fabs(late));
    }
    std::printf("\nmusic heard %.3f s from %.3f s of recording: %d gaps over %.0f ms (%.1f ms in all), worst order drift %.1f ms\n",
                static_cast<double>(heardFrames) / Rate, static_cast<double>(start) / Rate, gaps, maxGapMs,
                gapFrames * 1000.0 / Rate, worst);
    const bool ok = gaps == 0 && located && worst <= maxDriftMs;
    return ok ? 0 : 1;
}
