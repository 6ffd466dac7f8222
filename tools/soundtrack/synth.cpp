#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>

namespace soundtrack {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2.0 * Pi;

// A small deterministic noise source (32-bit LCG), the same on every host.
struct Noise {
    std::uint32_t state;
    double Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

// One-pole low-pass; coefficient from a corner frequency in Hz.
struct LowPass {
    double coefficient;
    double state = 0.0;
    explicit LowPass(double cornerHz) : coefficient(1.0 - std::exp(-TwoPi * cornerHz / SynthRate)) {}
    double Run(double x) { return state += coefficient * (x - state); }
};

struct HighPass {
    LowPass low;
    explicit HighPass(double cornerHz) : low(cornerHz) {}
    double Run(double x) { return x - low.Run(x); }
};

int Frames(double seconds) { return static_cast<int>(seconds * SynthRate); }

// Scales a float wave to 16 bits with its largest magnitude at `peak` of full scale.
std::vector<std::int16_t> ToPcm(const std::vector<double>& wave, double peak) {
    double largest = 1e-9;
    for (double v : wave) largest = std::max(largest, std::fabs(v));
    std::vector<std::int16_t> pcm(wave.size());
    for (std::size_t i = 0; i < wave.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(wave[i] / largest * peak * 32767.0));
    return pcm;
}

// Opens a one-shot over a few frames and closes it to exact zero at the end,
// so neither the start nor the end of the sample clicks.
void ShapeEdges(std::vector<double>& wave, int attackFrames, int releaseFrames) {
    const int n = static_cast<int>(wave.size());
    for (int i = 0; i < attackFrames && i < n; ++i) wave[i] *= static_cast<double>(i) / attackFrames;
    for (int i = 0; i < releaseFrames && i < n; ++i) wave[n - 1 - i] *= static_cast<double>(i) / releaseFrames;
}

// A short room made into a one-shot: the sound is extended by `seconds` and
// a darkened tail added, built from sparse taps of random sign whose level
// falls away over the tail (a few thousand taps a second sound smooth and
// cost far less than a dense impulse response).
void AddRoom(std::vector<double>& wave, double seconds, double wet, std::uint32_t seed) {
    const std::size_t dryFrames = wave.size();
    const int tailFrames = Frames(seconds);
    std::vector<double> tail(dryFrames + static_cast<std::size_t>(tailFrames), 0.0);
    Noise noise{seed};
    constexpr double TapsPerSecond = 2500.0;
    const int taps = static_cast<int>(seconds * TapsPerSecond);
    const int spacing = tailFrames / taps;
    const int predelay = Frames(0.012);
    for (int k = 0; k < taps; ++k) {
        const int at = predelay + k * spacing + static_cast<int>((noise.Next() * 0.5 + 0.5) * (spacing - 1));
        const double level = (noise.Next() < 0.0 ? -1.0 : 1.0) * std::exp(-4.0 * at / tailFrames) * 6.0 / std::sqrt(taps);
        for (std::size_t i = 0; i < dryFrames && i + static_cast<std::size_t>(at) < tail.size(); ++i)
            tail[i + static_cast<std::size_t>(at)] += wave[i] * level;
    }
    LowPass dark(4500.0);
    wave.resize(tail.size(), 0.0);
    for (std::size_t i = 0; i < tail.size(); ++i) wave[i] += wet * dark.Run(tail[i]);
}

struct Partial {
    int cycles;        // whole cycles over the loop
    double amplitude;
    double phase;      // radians
};

// A loop of `frames` samples made of partials that each fit it a whole number of times.
std::vector<double> Additive(int frames, const std::vector<Partial>& partials) {
    std::vector<double> wave(static_cast<std::size_t>(frames), 0.0);
    for (const Partial& p : partials) {
        const double step = TwoPi * p.cycles / frames;
        for (int i = 0; i < frames; ++i) wave[i] += p.amplitude * std::sin(step * i + p.phase);
    }
    return wave;
}

// Band-limited saw and square partials for a voice that runs `cycles` times over the loop.
void AddSawSquare(std::vector<Partial>& partials, int cycles, int harmonics, double saw, double square,
                  double rolloff, double phase) {
    for (int h = 1; h <= harmonics; ++h) {
        double amplitude = saw / h;
        if (h % 2 == 1) amplitude += square / h;
        amplitude *= std::exp(-(h - 1) / rolloff);
        partials.push_back({cycles * h, amplitude, phase * h});
    }
}

Instrument Tonal(const std::string& name, std::vector<std::int16_t> pcm, double volume) {
    Instrument instrument;
    instrument.name = name;
    instrument.sample.data = std::move(pcm);
    instrument.sample.loopStart = 0;
    instrument.sample.loopLength = static_cast<std::uint32_t>(instrument.sample.data.size());
    instrument.sample.relativeNote = 24;  // C-4 plays at SynthRate
    instrument.sample.volume = static_cast<std::uint8_t>(volume * 64.0 + 0.5);
    return instrument;
}

// Moves an instrument away from the centre: 0 is hard left, 255 hard right.
Instrument Panned(Instrument instrument, std::uint8_t panning) {
    instrument.sample.panning = panning;
    return instrument;
}

Instrument OneShot(const std::string& name, std::vector<double> wave, double volume) {
    ShapeEdges(wave, 8, Frames(0.004));
    Instrument instrument;
    instrument.name = name;
    instrument.sample.data = ToPcm(wave, 0.95);
    instrument.sample.relativeNote = 24;
    instrument.sample.volume = static_cast<std::uint8_t>(volume * 64.0 + 0.5);
    return instrument;
}

// A pitched one-shot is made at the pitch of C-4 + 12 * `octavesUp`, near
// where the score plays it: a sample played octaves above its making pitch
// is shortened by the same factor (a bell made at C-4 and rung at C-6 lasts
// a quarter of its length). The relative note makes that C sound as made.
constexpr double MadeAt(int octavesUp) { return SynthRate / CycleFrames * (1 << octavesUp); }

Instrument PitchedOneShot(const std::string& name, std::vector<double> wave, double volume, int octavesUp) {
    Instrument instrument = OneShot(name, std::move(wave), volume);
    instrument.sample.relativeNote = static_cast<std::int8_t>(24 - 12 * octavesUp);
    return instrument;
}

// Punch over sub: the pitch falls fast from the attack into a short body
// around 68 Hz, a knock at 175 Hz and the tanh drive put the weight in the
// 120-250 Hz band where a kick is felt on small speakers, and a high-pass
// keeps the lowest octave from swamping the bass.
Instrument Kick() {
    std::vector<double> wave(static_cast<std::size_t>(Frames(0.30)));
    Noise noise{0x4b1d};
    HighPass clickThin(1800.0);
    LowPass clickSoft(7000.0);
    HighPass subCut(45.0);
    double phase = 0.0;
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const double t = i / SynthRate;
        const double frequency = 68.0 + 100.0 * std::exp(-t / 0.03) + 150.0 * std::exp(-t / 0.006);
        phase += TwoPi * frequency / SynthRate;
        const double body = std::sin(phase) * std::exp(-t / 0.09);
        const double knock = 0.5 * std::sin(TwoPi * 175.0 * t) * std::exp(-t / 0.02);
        const double click = clickSoft.Run(clickThin.Run(noise.Next())) * std::exp(-t / 0.004) * 0.5;
        wave[i] = subCut.Run(std::tanh(2.5 * (body + knock))) + click;
    }
    return OneShot("kick", std::move(wave), 1.0);
}

// Body and rattle driven into each other so the hit is dense: loud for
// its peak, it sits level with the kick instead of under it.
Instrument Snare() {
    std::vector<double> wave(static_cast<std::size_t>(Frames(0.30)));
    Noise noise{0x5a4e};
    LowPass body(8000.0);
    HighPass air(350.0);
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const double t = i / SynthRate;
        const double pitchDrop = 1.0 + 0.25 * std::exp(-t / 0.01);
        const double tone = 0.65 * std::sin(TwoPi * 190.0 * pitchDrop * t) * std::exp(-t / 0.05) +
                            0.30 * std::sin(TwoPi * 335.0 * pitchDrop * t) * std::exp(-t / 0.03);
        const double hiss = air.Run(body.Run(noise.Next())) * std::exp(-t / 0.10);
        wave[i] = std::tanh(2.2 * (tone + 0.95 * hiss));
    }
    AddRoom(wave, 0.35, 0.22, 0x5a4f);
    return OneShot("snare", std::move(wave), 0.84);
}

Instrument Clap() {
    std::vector<double> wave(static_cast<std::size_t>(Frames(0.28)));
    Noise noise{0xc1a9};
    HighPass low(900.0);
    LowPass high(5000.0);
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const double t = i / SynthRate;
        double level = std::exp(-std::max(0.0, t - 0.024) / 0.07);
        for (double burst : {0.0, 0.009, 0.017}) {
            if (t >= burst && t < 0.024) level = std::max(level, std::exp(-(t - burst) / 0.0035));
        }
        wave[i] = high.Run(low.Run(noise.Next())) * level;
    }
    return OneShot("clap", std::move(wave), 0.8);
}

// Six square waves at unrelated pitches, the classic metallic cymbal core, plus noise.
std::vector<double> Metal(double seconds, double decay, std::uint32_t seed, double noiseShare) {
    std::vector<double> wave(static_cast<std::size_t>(Frames(seconds)));
    Noise noise{seed};
    HighPass band1(6000.0), band2(6000.0);
    const double pitches[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const double t = i / SynthRate;
        double metal = 0.0;
        for (double p : pitches) metal += std::fmod(p * 1.7 * t, 1.0) < 0.5 ? 1.0 : -1.0;
        const double mix = metal / 6.0 * (1.0 - noiseShare) + noise.Next() * noiseShare;
        wave[i] = band2.Run(band1.Run(mix)) * std::exp(-t / decay);
    }
    return wave;
}

Instrument ClosedHat() { return Panned(OneShot("hat", Metal(0.09, 0.022, 0x4a7, 0.55), 0.55), 0xb0); }
Instrument OpenHat() { return Panned(OneShot("openhat", Metal(0.40, 0.12, 0x0a7, 0.55), 0.5), 0xb0); }

Instrument Crash() {
    std::vector<double> wave = Metal(1.25, 0.42, 0xc7a5, 0.7);
    LowPass soften(9000.0);
    for (double& v : wave) v = soften.Run(v);
    return Panned(OneShot("crash", std::move(wave), 0.6), 0x60);
}

// A drop of water: a sine whose pitch shoots up as it fades. Made at C-6,
// the octave the score drops them in, so they keep their length.
Instrument Bubble() {
    std::vector<double> wave(static_cast<std::size_t>(Frames(0.24)));
    double phase = 0.0;
    const double base = MadeAt(2);
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const double t = i / SynthRate;
        phase += TwoPi * base * (1.0 + 1.8 * (1.0 - std::exp(-t / 0.04))) / SynthRate;
        wave[i] = std::sin(phase) * std::exp(-t / 0.06) * std::min(1.0, t / 0.002);
    }
    return Panned(PitchedOneShot("bubble", std::move(wave), 0.9, 2), 0x58);
}

// Mallet bell: decaying partials, the upper ones slightly stretched. Made
// at C-6, the octave its melodies ring in, so it rings its full length.
Instrument Bell() {
    std::vector<double> wave(static_cast<std::size_t>(Frames(1.5)));
    const double base = MadeAt(2);
    struct Mode { double ratio, amplitude, decay; };
    const Mode modes[] = {{1.0, 1.0, 0.55}, {2.0, 0.40, 0.32}, {3.0, 0.14, 0.18}, {4.07, 0.16, 0.09}, {5.43, 0.07, 0.045}};
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const double t = i / SynthRate;
        double v = 0.0;
        for (const Mode& m : modes) v += m.amplitude * std::sin(TwoPi * base * m.ratio * t) * std::exp(-t / m.decay);
        wave[i] = v;
    }
    AddRoom(wave, 0.6, 0.18, 0xbe11);
    return Panned(PitchedOneShot("bell", std::move(wave), 0.8, 2), 0xd0);
}

// Under the lead, not over it: the low end is the bass's, the foreground the melody's.
Instrument BassTone(const std::string& name) {
    std::vector<Partial> partials;
    AddSawSquare(partials, 1, 48, 0.8, 0.35, 7.0, 0.0);
    partials[0].amplitude += 0.6;  // a firm fundamental under the buzz
    return Tonal(name, ToPcm(Additive(CycleFrames, partials), 0.95), 0.44);
}

Instrument Bass() {
    Instrument instrument = BassTone("bass");
    instrument.volumeEnvelope = {{{0, 64}, {6, 46}, {30, 36}}, 2};
    instrument.fadeout = 0x0c00;
    return instrument;
}

// The same tone closing by itself within two rows: an off-beat bass that is
// gone before the next bar line, however the chord changes there.
Instrument BassStab() {
    Instrument instrument = BassTone("bassstab");
    instrument.volumeEnvelope = {{{0, 64}, {2, 58}, {6, 40}, {8, 0}}, -1};
    return instrument;
}

// A sine with a touch of second harmonic, played an octave or two under the
// bass with the kick: the weight around 40-55 Hz the kick's high-pass
// leaves out, a thump that dies within a beat. It swells in over two ticks,
// after the kick's attack rather than on top of it.
Instrument SubBass() {
    Instrument instrument = Tonal("subbass", ToPcm(Additive(CycleFrames, {{1, 1.0, 0.0}, {2, 0.12, 0.0}}), 0.95), 0.5);
    instrument.volumeEnvelope = {{{0, 16}, {2, 64}, {5, 56}, {12, 24}, {16, 0}}, -1};
    return instrument;
}

// Three detuned saws over a loop of many cycles, so the chorus is part of the
// sample; `harmonics` and `rolloff` set how bright it is.
Instrument ChorusPad(const std::string& name, int harmonics, double rolloff, double volume) {
    constexpr int loopCycles = 128;
    std::vector<Partial> partials;
    const int voices[] = {loopCycles - 1, loopCycles, loopCycles + 1};
    double phase = 0.3;
    for (int cycles : voices) {
        AddSawSquare(partials, cycles, harmonics, 1.0, 0.2, rolloff, phase);
        phase += 2.1;
    }
    Instrument instrument = Tonal(name, ToPcm(Additive(loopCycles * CycleFrames, partials), 0.95), volume);
    instrument.volumeEnvelope = {{{0, 0}, {8, 50}, {48, 44}}, 2};
    instrument.fadeout = 0x0300;
    return instrument;
}

Instrument Pad() { return ChorusPad("pad", 14, 4.0, 0.5); }

// The same chorus with the top rolled off: warm, for the quiet sections.
Instrument WarmPad() {
    Instrument instrument = ChorusPad("warmpad", 6, 1.5, 0.6);
    instrument.volumeEnvelope = {{{0, 0}, {24, 52}, {64, 46}}, 2};
    return instrument;
}

Instrument Lead() {
    constexpr int loopCycles = 128;
    std::vector<Partial> partials;
    AddSawSquare(partials, loopCycles, 22, 1.0, 0.5, 9.0, 0.0);
    AddSawSquare(partials, loopCycles + 1, 22, 0.7, 0.2, 9.0, 1.3);
    Instrument instrument = Tonal("lead", ToPcm(Additive(loopCycles * CycleFrames, partials), 0.95), 0.85);
    instrument.volumeEnvelope = {{{0, 0}, {1, 64}, {10, 50}, {60, 44}}, 3};
    instrument.fadeout = 0x0600;
    instrument.vibratoType = 0;  // sine
    instrument.vibratoSweep = 40;
    instrument.vibratoDepth = 5;
    instrument.vibratoRate = 22;
    return Panned(instrument, 0x90);  // a little right, against its echo on the left
}

// The lead's echo, left of the dry lead so the two spread apart.
Instrument Echo() {
    Instrument instrument = Panned(Lead(), 0x20);
    instrument.name = "echo";
    return instrument;
}

// A hollow square for fast chip arpeggios, played two octaves over its
// making pitch: few harmonics, so the top ones stay under 20 kHz there.
Instrument Arp() {
    std::vector<Partial> partials;
    AddSawSquare(partials, 1, 7, 0.0, 1.0, 14.0, 0.0);
    Instrument instrument = Tonal("arp", ToPcm(Additive(CycleFrames, partials), 0.95), 0.26);
    instrument.volumeEnvelope = {{{0, 64}, {4, 38}, {24, 22}}, 2};
    instrument.fadeout = 0x0a00;
    return Panned(instrument, 0x30);  // left, against the bells on the right
}

// A bright saw that fades fast to a low hold: doubles a fast riff an octave
// down without smearing its sixteenths.
Instrument Pluck() {
    constexpr int loopCycles = 128;
    std::vector<Partial> partials;
    AddSawSquare(partials, loopCycles, 24, 1.0, 0.3, 8.0, 0.0);
    AddSawSquare(partials, loopCycles + 1, 24, 0.8, 0.0, 8.0, 2.2);
    Instrument instrument = Tonal("pluck", ToPcm(Additive(loopCycles * CycleFrames, partials), 0.95), 0.6);
    instrument.volumeEnvelope = {{{0, 64}, {2, 50}, {10, 26}, {30, 14}}, -1};
    instrument.fadeout = 0x0800;
    return Panned(instrument, 0xa8);
}

// Air that swells for `ticks` and then stops by itself, for build-ups.
Instrument Riser(const std::string& name, std::uint16_t ticks) {
    constexpr int frames = 8192;
    std::vector<double> wave(frames);
    Noise noise{0x7153};
    HighPass thin(1500.0);
    LowPass soft(9000.0);
    for (double& v : wave) v = soft.Run(thin.Run(noise.Next()));
    // Fade both ends of the loop into each other so the seam is inaudible.
    constexpr int seam = 512;
    for (int i = 0; i < seam; ++i) {
        const double w = static_cast<double>(i) / seam;
        wave[frames - seam + i] = wave[frames - seam + i] * (1.0 - w) + wave[i] * w;
    }
    std::vector<double> loop(wave.begin() + seam, wave.end());
    Instrument instrument = Tonal(name, ToPcm(loop, 0.9), 0.4);
    const auto at = [ticks](int eighths) { return static_cast<std::uint16_t>(ticks * eighths / 8); };
    instrument.volumeEnvelope = {{{0, 0}, {at(4), 10}, {at(6), 30}, {static_cast<std::uint16_t>(ticks - 4), 64}, {ticks, 0}}, -1};
    instrument.fadeout = 0x1000;
    return instrument;
}

// A whole 64-row pattern of swell at four ticks a row, or half of one.
Instrument RiserFull() { return Riser("riser", 256); }
Instrument RiserHalf() { return Riser("riserhalf", 128); }

const std::map<std::string, std::function<Instrument()>>& Builders() {
    static const std::map<std::string, std::function<Instrument()>> builders = {
        {"kick", Kick},   {"snare", Snare}, {"clap", Clap}, {"hat", ClosedHat}, {"openhat", OpenHat},
        {"crash", Crash}, {"bubble", Bubble}, {"bell", Bell}, {"bass", Bass},   {"bassstab", BassStab}, {"subbass", SubBass}, {"pad", Pad}, {"warmpad", WarmPad},
        {"lead", Lead},   {"echo", Echo},  {"arp", Arp},     {"pluck", Pluck},     {"riser", RiserFull}, {"riserhalf", RiserHalf},
    };
    return builders;
}

}  // namespace

const std::vector<std::string>& InstrumentNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& entry : Builders()) list.push_back(entry.first);
        return list;
    }();
    return names;
}

Instrument MakeInstrument(const std::string& name) {
    const auto found = Builders().find(name);
    if (found == Builders().end()) throw std::invalid_argument("unknown instrument: " + name);
    return found->second();
}

}  // namespace soundtrack
