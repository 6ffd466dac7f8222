// Writes FastTracker 2 extended modules (format 1.04) from plain records.
// The host tool builds a Module in memory and serialises it in one go; the
// unit tests link this library to check the header fields and the packing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundtrack {

// XM note numbers: 1 is C-0, 49 is C-4, 96 is B-7; 97 releases the key.
constexpr std::uint8_t NoteC4 = 49;
constexpr std::uint8_t NoteKeyOff = 97;
// The volume column holds 0x10 + volume (0..64) to set a volume.
constexpr std::uint8_t VolumeColumnSet = 0x10;
// Effect numbers as FT2 stores them: digits 0-9, then letters from 10.
constexpr std::uint8_t EffectArpeggio = 0x00;
constexpr std::uint8_t EffectTonePortamento = 0x03;
constexpr std::uint8_t EffectSetPanning = 0x08;
constexpr std::uint8_t EffectGlobalVolume = 0x10;  // G, 0..64
constexpr std::uint8_t EffectSync = 35;  // Z, a plain sync command for FT2 players

// One channel of one row; zero in a field means "nothing there".
struct Cell {
    std::uint8_t note = 0;
    std::uint8_t instrument = 0;
    std::uint8_t volume = 0;
    std::uint8_t effect = 0;
    std::uint8_t param = 0;
    bool operator==(const Cell&) const = default;
};

struct Pattern {
    int rows = 64;
    int channels = 0;
    std::vector<Cell> cells;  // row-major: rows x channels

    // Allocates an empty pattern of the given size.
    static Pattern Empty(int rows, int channels);
    // The cell of a row and channel; both must be in range.
    Cell& At(int row, int channel) { return cells[static_cast<std::size_t>(row * channels + channel)]; }
    const Cell& At(int row, int channel) const {
        return cells[static_cast<std::size_t>(row * channels + channel)];
    }
};

struct EnvelopePoint {
    std::uint16_t tick = 0;   // position in ticks from the note start
    std::uint16_t value = 0;  // 0..64
};

struct Envelope {
    std::vector<EnvelopePoint> points;  // at most 12, ticks rising; empty = off
    int sustain = -1;                   // point index held until key off, or -1
};

// A 16-bit sample; a loop of length 0 means a one-shot.
struct Sample {
    std::vector<std::int16_t> data;
    std::uint32_t loopStart = 0;   // in sample frames
    std::uint32_t loopLength = 0;  // in sample frames
    std::uint8_t volume = 64;
    std::int8_t finetune = 0;
    std::uint8_t panning = 128;
    std::int8_t relativeNote = 0;
};

// One instrument with one sample mapped over the whole keyboard.
struct Instrument {
    std::string name;
    Sample sample;
    Envelope volumeEnvelope;
    std::uint16_t fadeout = 0;
    std::uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
};

struct Module {
    std::string name;
    int channels = 2;  // even, 2..32
    int speed = 6;     // ticks per row
    int bpm = 125;
    int restart = 0;
    std::vector<std::uint8_t> orders;  // pattern numbers, 1..256 entries
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;  // numbered from 1 in pattern cells
};

// Packs one pattern the way FT2 stores it: a cell with all five fields is
// written raw, any other cell as a flag byte (0x80 | fields present) followed
// by the fields present.
std::vector<std::uint8_t> PackPattern(const Pattern& pattern);

// Serialises a whole module: header with the linear frequency table,
// packed patterns, instruments with envelopes and delta-coded 16-bit samples.
std::vector<std::uint8_t> WriteXm(const Module& module);

}  // namespace soundtrack
