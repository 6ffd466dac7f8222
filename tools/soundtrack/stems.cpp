// soundtrack-stems MODULE OUTDIR: renders a module the way the show plays it
// (libopenmpt, 44.1 kHz, its default interpolation and stereo separation)
// into OUTDIR/mix.wav and one OUTDIR/chNN.wav per channel with every other
// channel muted, and prints per-order figures of the mix: RMS, peak,
// left/right correlation and how far the side signal sits under the mid.
// The figures are for listening to the mix by numbers; measure loudness of
// the WAVs with ffmpeg's ebur128 filter (tools/soundtrack/measure.sh).
#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// main reads the module file once and builds a fresh module from those bytes for each render: one
// unmuted render for the mix, then one per channel with the others muted, each written out by
// WriteWav. Only the mix is measured. Its orderAt list, one entry per 10 ms block, lets main group
// the per-sample sums by order. The flush lambda prints one group's row and folds it into running
// totals, which become the closing "all" row.
constexpr int Rate = 44100;

struct Stereo {
    std::vector<float> left, right;
    // Entry b covers frames b*441 up to b*441+440 of left and right; the last block may be
    // shorter.
    std::vector<int> orderAt;  // the order playing at each 10 ms block
};

Stereo Render(const std::vector<char>& bytes, int soloChannel) {
    openmpt::module_ext module(bytes);
    // A repeat count of 0 plays the song once, so read eventually returns 0 frames and the loop
    // below ends.
    module.set_repeat_count(0);
    if (soloChannel >= 0) {
        // Per-channel muting comes only through libopenmpt's interactive extension; a soloChannel
        // of -1 skips it and renders the full mix.
        auto* interactive = static_cast<openmpt::ext::interactive*>(module.get_interface(openmpt::ext::interactive_id));
        for (int c = 0; c < module.get_num_channels(); ++c) interactive->set_channel_mute_status(c, c != soloChannel);
    }
    Stereo out;
    // 44100 / 100 = 441 frames per read, one 10 ms block.
    std::vector<float> left(Rate / 100), right(Rate / 100);
    for (;;) {
        const std::size_t got = module.read(Rate, left.size(), left.data(), right.data());
        if (got == 0) break;
        // The order is taken after the block is rendered, so a block that crosses an order change
        // is counted with the new order.
        out.orderAt.push_back(module.get_current_order());
        out.left.insert(out.left.end(), left.begin(), left.begin() + static_cast<long>(got));
        out.right.insert(out.right.end(), right.begin(), right.begin() + static_cast<long>(got));
    }
    return out;
}

// Writes little-endian whatever the host byte order, as the RIFF format requires.
void Put32(std::ofstream& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}
void Put16(std::ofstream& out, std::uint16_t v) {
    out.put(static_cast<char>(v & 0xff));
    out.put(static_cast<char>(v >> 8));
}

// 32-bit float stereo WAV, so quiet stems keep their detail.
bool WriteWav(const std::string& path, const Stereo& s) {
    std::ofstream out(path, std::ios::binary);
    const auto frames = static_cast<std::uint32_t>(s.left.size());
    out.write("RIFF", 4);
    // The RIFF size counts the 36 header bytes after this field plus 8 bytes per stereo float
    // frame; one second gives 36 + 44100 * 8 = 352836.
    Put32(out, 36 + frames * 8);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 3);  // IEEE float
    Put16(out, 2);
    Put32(out, Rate);
    // Byte rate is 44100 frames times 2 channels times 4 bytes; the block alignment that follows
    // is those same 8 bytes per frame.
    Put32(out, Rate * 8);
    Put16(out, 8);
    Put16(out, 32);
    out.write("data", 4);
    Put32(out, frames * 8);
    for (std::uint32_t i = 0; i < frames; ++i) {
        out.write(reinterpret_cast<const char*>(&s.left[i]), 4);
        out.write(reinterpret_cast<const char*>(&s.right[i]), 4);
    }
    return static_cast<bool>(out);
}

// Silence maps to -999 dB so that log10 is never taken of zero.
double Db(double ratio) { return ratio > 0 ? 20.0 * std::log10(ratio) : -999.0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: soundtrack-stems MODULE OUTDIR\n";
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string dir = argv[2];
    try {
        const Stereo mix = Render(bytes, -1);
        if (!WriteWav(dir + "/mix.wav", mix)) {
            std::cerr << "soundtrack-stems: cannot write " << dir << "/mix.wav\n";
            return 1;
        }
        const int channels = openmpt::module(bytes).get_num_channels();
        for (int c = 0; c < channels; ++c) {
            char name[24];
            std::snprintf(name, sizeof name, "/ch%02d.wav", c);
            WriteWav(dir + name, Render(bytes, c));
        }
        std::printf("order   rms dBFS  peak dBFS  L/R corr  side-mid dB\n");
        const std::size_t block = Rate / 100;
        // Starting from the first block's order keeps the first block from triggering a flush.
        int order = mix.orderAt.empty() ? 0 : mix.orderAt[0];
        double ll = 0, rr = 0, lr = 0, mm = 0, ss = 0, peak = 0;
        double allLl = 0, allRr = 0, allLr = 0, allMm = 0, allSs = 0, allPeak = 0;
        std::size_t n = 0, allN = 0;
        auto print = [](const char* label, double ll, double rr, double lr, double mm, double ss, double peak,
                        std::size_t n) {
            // RMS averages both channels over 2n samples. The 1e-30 terms keep silence from
            // dividing by zero. Side-mid is sqrt(ss/mm): a mono signal gives ss = 0, so -999 dB; a
            // signal in the left channel only gives ss = mm, so 0 dB.
            std::printf("%5s  %9.1f  %9.1f  %8.3f  %11.1f\n", label, Db(std::sqrt((ll + rr) / (2.0 * n))), Db(peak),
                        lr / std::sqrt(ll * rr + 1e-30), Db(std::sqrt(ss / (mm + 1e-30))));
        };
        auto flush = [&] {
            if (n == 0) return;
            print(std::to_string(order).c_str(), ll, rr, lr, mm, ss, peak, n);
            // Sums add across groups and the peak is the largest of them, so the "all" row
            // describes the whole mix.
            allLl += ll, allRr += rr, allLr += lr, allMm += mm, allSs += ss, allN += n;
            allPeak = std::max(allPeak, peak);
            ll = rr = lr = mm = ss = peak = 0;
            n = 0;
        };
        for (std::size_t b = 0; b < mix.orderAt.size(); ++b) {
            // An order that comes back later, not right after itself, starts a new group and
            // prints a second row.
            if (mix.orderAt[b] != order) {
                flush();
                order = mix.orderAt[b];
            }
            for (std::size_t i = b * block; i < (b + 1) * block && i < mix.left.size(); ++i) {
                const double l = mix.left[i], r = mix.right[i];
                ll += l * l;
                rr += r * r;
                lr += l * r;
                // The mid is (l+r)/2 and the side is (l-r)/2; their squares are summed here.
                mm += (l + r) * (l + r) / 4;
                ss += (l - r) * (l - r) / 4;
                peak = std::max(peak, std::max(std::fabs(l), std::fabs(r)));
                ++n;
            }
        }
        // No order change follows the last group, so it is flushed here.
        flush();
        print("all", allLl, allRr, allLr, allMm, allSs, allPeak, allN);
    } catch (const std::exception& error) {
        std::cerr << "soundtrack-stems: " << argv[1] << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}
