#pragma once
// A minimal XM writer for the music tests: one instrument holding a looped
// square wave, patterns of plain (unpacked) cells, FastTracker 2's tracker
// name so that the player reads Zxx as an event and not as a filter command.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace xmfixture {

// XM effect numbers: 0-9, then the letters from A = 10 on.
inline constexpr std::uint8_t EffectPositionJump = 11;  // Bxx
inline constexpr std::uint8_t EffectPatternBreak = 13;  // Dxx, row in decimal digits
inline constexpr std::uint8_t EffectExtended = 14;      // E6x is the pattern loop
inline constexpr std::uint8_t EffectZ = 35;             // Zxx

inline constexpr std::uint8_t NoteA4 = 58;  // C-4 is 49
inline constexpr std::uint8_t NoteOff = 97;

struct Cell {
    std::uint8_t note = 0;
    std::uint8_t instrument = 0;
    std::uint8_t volume = 0;
    std::uint8_t effect = 0;
    std::uint8_t parameter = 0;
};

struct Pattern {
    int rows = 64;
    int channels = 2;
    std::vector<Cell> cells = std::vector<Cell>(static_cast<std::size_t>(rows * channels));

    Cell& At(int row, int channel) { return cells[static_cast<std::size_t>(row * channels + channel)]; }
};

struct Song {
    int channels = 2;
    int speed = 4;
    int bpm = 125;
    int restart = 0;
    int squarePeriod = 32;  // samples per period of the square wave
    std::string tracker = "FastTracker v2.00";
    std::vector<std::uint8_t> orders;
    std::vector<Pattern> patterns;

    // A pattern of this song's channel count, rows long.
    Pattern& AddPattern(int rows = 64) {
        patterns.push_back(Pattern{rows, channels, std::vector<Cell>(static_cast<std::size_t>(rows * channels))});
        return patterns.back();
    }
};

// Pattern break parameter for a target row (its two decimal digits).
inline std::uint8_t BreakToRow(int row) { return static_cast<std::uint8_t>((row / 10) << 4 | row % 10); }

namespace detail {

inline void Put8(std::vector<std::uint8_t>& out, int v) { out.push_back(static_cast<std::uint8_t>(v)); }
inline void Put16(std::vector<std::uint8_t>& out, int v) {
    Put8(out, v & 0xff);
    Put8(out, (v >> 8) & 0xff);
}
inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, static_cast<int>(v & 0xffff));
    Put16(out, static_cast<int>(v >> 16));
}
inline void PutText(std::vector<std::uint8_t>& out, const std::string& text, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) Put8(out, i < text.size() ? text[i] : ' ');
}
inline void PutZeros(std::vector<std::uint8_t>& out, std::size_t count) { out.insert(out.end(), count, 0); }

}  // namespace detail

// The whole file image.
inline std::vector<std::uint8_t> Build(const Song& song) {
    using namespace detail;
    std::vector<std::uint8_t> out;
    PutText(out, "Extended Module: ", 17);
    PutText(out, "fixture", 20);
    Put8(out, 0x1a);
    PutText(out, song.tracker, 20);
    Put16(out, 0x0104);
    Put32(out, 276);  // header size, counted from this field
    Put16(out, static_cast<int>(song.orders.size()));
    Put16(out, song.restart);
    Put16(out, song.channels);
    Put16(out, static_cast<int>(song.patterns.size()));
    Put16(out, 1);  // instruments
    Put16(out, 1);  // linear frequency table
    Put16(out, song.speed);
    Put16(out, song.bpm);
    for (int i = 0; i < 256; ++i) Put8(out, i < static_cast<int>(song.orders.size()) ? song.orders[i] : 0);

    for (const Pattern& pattern : song.patterns) {
        Put32(out, 9);
        Put8(out, 0);
        Put16(out, pattern.rows);
        Put16(out, static_cast<int>(pattern.cells.size() * 5));
        for (const Cell& cell : pattern.cells) {
            Put8(out, cell.note);
            Put8(out, cell.instrument);
            Put8(out, cell.volume);
            Put8(out, cell.effect);
            Put8(out, cell.parameter);
        }
    }

    // Instrument 1: one sample, no envelopes, every note mapped to sample 0.
    const std::size_t instrumentStart = out.size();
    Put32(out, 263);
    PutText(out, "square", 22);
    Put8(out, 0);
    Put16(out, 1);
    Put32(out, 40);
    PutZeros(out, 96 + 48 + 48);
    PutZeros(out, 8);   // envelope point counts, sustain and loop points
    PutZeros(out, 2);   // envelope types: off
    PutZeros(out, 4);   // vibrato
    Put16(out, 0);      // fadeout
    PutZeros(out, out.size() < instrumentStart + 263 ? instrumentStart + 263 - out.size() : 0);

    const int length = song.squarePeriod;
    Put32(out, static_cast<std::uint32_t>(length));
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(length));
    Put8(out, 64);  // volume
    Put8(out, 0);   // finetune
    Put8(out, 1);   // forward loop, 8-bit
    Put8(out, 128);
    Put8(out, 0);   // relative note
    Put8(out, 0);
    PutText(out, "square", 22);
    // 8-bit sample data is stored as deltas.
    int previous = 0;
    for (int i = 0; i < length; ++i) {
        const int value = i < length / 2 ? 96 : -96;
        Put8(out, (value - previous) & 0xff);
        previous = value;
    }
    return out;
}

inline bool Write(const std::string& path, const Song& song) {
    const std::vector<std::uint8_t> bytes = Build(song);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// The common shape: the given number of 64-row patterns played in order,
// each holding the square wave's A-4 on its first row in channel 0.
inline Song PlainSong(int patternCount) {
    Song song;
    for (int p = 0; p < patternCount; ++p) {
        Pattern& pattern = song.AddPattern();
        pattern.At(0, 0) = Cell{NoteA4, 1, 0, 0, 0};
        song.orders.push_back(static_cast<std::uint8_t>(p));
    }
    return song;
}

}  // namespace xmfixture
