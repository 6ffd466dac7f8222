/*
 * Serialises a Module into the little-endian bytes of an extended module file. WriteXm checks the
 * order list, the channel count and the pattern references, then writes the fixed header and the
 * 256-entry order table. Each pattern follows as a 9-byte header plus PackPattern's output, and
 * each instrument is written by PutInstrument. Every Put helper appends to the one output vector,
 * so the order of calls is the file layout: moving or skipping a call shifts every later field.
 */
#include "xm_writer.h"

#include <algorithm>
#include <stdexcept>

namespace soundtrack {

namespace {

// 4 bytes for this field, plus eight 16-bit fields, plus 256 order bytes: 4 + 16 + 256 = 276.
constexpr std::uint32_t HeaderSize = 276;            // counted from the header-size field
constexpr std::uint32_t PatternHeaderSize = 9;
// The fields PutInstrument writes before the sample header add up to this: 33 + 96 + 48 + 48 + 8 +
// 2 + 4 + 2 + 22 = 263.
constexpr std::uint32_t InstrumentHeaderSize = 263;  // FT2's size for instruments with samples
constexpr std::uint32_t SampleHeaderSize = 40;
constexpr std::uint16_t FlagLinearFrequencies = 1;
constexpr std::uint8_t SampleLoopForward = 1;
constexpr std::uint8_t Sample16Bit = 0x10;
constexpr std::uint8_t EnvelopeOn = 1, EnvelopeSustain = 2;

void PutU8(std::vector<std::uint8_t>& out, unsigned value) { out.push_back(static_cast<std::uint8_t>(value)); }

// Low byte first, so 0x0104 is written as 04 01.
void PutU16(std::vector<std::uint8_t>& out, unsigned value) {
    PutU8(out, value & 0xff);
    PutU8(out, (value >> 8) & 0xff);
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    PutU16(out, value & 0xffff);
    PutU16(out, value >> 16);
}

// A fixed-width text field, cut or padded with the given byte.
void PutText(std::vector<std::uint8_t>& out, const std::string& text, std::size_t width, char pad) {
    // Text longer than the width is cut; shorter text is padded, e.g. with spaces in the module
    // header or zeros in names.
    for (std::size_t i = 0; i < width; ++i) PutU8(out, static_cast<unsigned char>(i < text.size() ? text[i] : pad));
}

void PutZeros(std::vector<std::uint8_t>& out, std::size_t count) { out.insert(out.end(), count, 0); }

void PutEnvelopePoints(std::vector<std::uint8_t>& out, const Envelope& envelope) {
    // Always fills 12 slots of 4 bytes, so the header keeps its size; slots past the envelope's
    // points are zero.
    for (std::size_t i = 0; i < 12; ++i) {
        if (i < envelope.points.size()) {
            PutU16(out, envelope.points[i].tick);
            PutU16(out, envelope.points[i].value);
        } else {
            PutU32(out, 0);
        }
    }
}

void PutInstrument(std::vector<std::uint8_t>& out, const Instrument& instrument) {
    const Sample& sample = instrument.sample;
    const Envelope& volume = instrument.volumeEnvelope;
    // Points beyond 12 would otherwise be dropped silently by PutEnvelopePoints.
    if (volume.points.size() > 12) throw std::invalid_argument("envelope with more than 12 points: " + instrument.name);

    PutU32(out, InstrumentHeaderSize);
    PutText(out, instrument.name, 22, '\0');
    PutU8(out, 0);   // instrument type, always 0
    PutU16(out, 1);  // one sample
    PutU32(out, SampleHeaderSize);
    PutZeros(out, 96);  // every key plays sample 0
    PutEnvelopePoints(out, volume);
    PutEnvelopePoints(out, Envelope{});  // no panning envelope
    PutU8(out, static_cast<unsigned>(volume.points.size()));
    PutU8(out, 0);
    // A sustain of -1 is written as 0, but the sustain flag below stays clear, so the 0 is
    // ignored.
    PutU8(out, volume.sustain < 0 ? 0 : static_cast<unsigned>(volume.sustain));
    PutU8(out, 0);  // volume loop start
    PutU8(out, 0);  // volume loop end
    PutZeros(out, 3);  // panning sustain and loop
    unsigned volumeType = 0;
    if (!volume.points.empty()) volumeType |= EnvelopeOn;
    if (volume.sustain >= 0) volumeType |= EnvelopeSustain;
    PutU8(out, volumeType);
    PutU8(out, 0);  // panning envelope type
    PutU8(out, instrument.vibratoType);
    PutU8(out, instrument.vibratoSweep);
    PutU8(out, instrument.vibratoDepth);
    PutU8(out, instrument.vibratoRate);
    PutU16(out, instrument.fadeout);
    PutZeros(out, 22);  // reserved

    const auto frames = static_cast<std::uint32_t>(sample.data.size());
    // Each 16-bit frame takes 2 bytes, so 256 frames are written as a length of 512.
    PutU32(out, frames * 2);  // lengths and loop points count bytes
    PutU32(out, sample.loopStart * 2);
    PutU32(out, sample.loopLength * 2);
    PutU8(out, sample.volume);
    // The signed value keeps its two's-complement bits, e.g. -16 becomes 0xF0.
    PutU8(out, static_cast<std::uint8_t>(sample.finetune));
    PutU8(out, Sample16Bit | (sample.loopLength > 0 ? SampleLoopForward : 0));
    PutU8(out, sample.panning);
    PutU8(out, static_cast<std::uint8_t>(sample.relativeNote));
    PutU8(out, 0);
    PutText(out, instrument.name, 22, '\0');

    // Each frame is stored as its difference from the one before, cut to 16 bits. For 100, 90 the
    // stored values are 100 and 0xFFF6 (-10). A wrapping jump such as 32767 to -32768 is stored as
    // 1, and adding it back with 16-bit wrap restores the value.
    std::int16_t previous = 0;  // samples are stored as differences
    for (std::int16_t value : sample.data) {
        PutU16(out, static_cast<std::uint16_t>(value - previous));
        previous = value;
    }
}

}  // namespace

Pattern Pattern::Empty(int rows, int channels) {
    Pattern pattern;
    pattern.rows = rows;
    pattern.channels = channels;
    // Row-major, all fields zero: 64 rows of 4 channels give 256 empty cells.
    pattern.cells.assign(static_cast<std::size_t>(rows * channels), Cell{});
    return pattern;
}

std::vector<std::uint8_t> PackPattern(const Pattern& pattern) {
    std::vector<std::uint8_t> out;
    for (const Cell& cell : pattern.cells) {
        const std::uint8_t fields[5] = {cell.note, cell.instrument, cell.volume, cell.effect, cell.param};
        // Bit 0 is the note and bit 4 the parameter, matching the field order above.
        unsigned present = 0;
        for (unsigned i = 0; i < 5; ++i)
            if (fields[i] != 0) present |= 1u << i;
        // A full cell is written raw, 5 bytes instead of 6. An empty cell packs to the single byte
        // 0x80.
        if (present == 0x1f) {
            out.insert(out.end(), fields, fields + 5);
            continue;
        }
        PutU8(out, 0x80 | present);
        for (unsigned i = 0; i < 5; ++i)
            if (present & (1u << i)) PutU8(out, fields[i]);
    }
    return out;
}

std::vector<std::uint8_t> WriteXm(const Module& module) {
    // The order table in the header has exactly 256 slots.
    if (module.orders.empty() || module.orders.size() > 256) throw std::invalid_argument("order list must hold 1..256 entries");
    if (module.channels < 2 || module.channels > 32 || module.channels % 2 != 0)
        throw std::invalid_argument("channel count must be even, 2..32");
    // Every order must index an existing pattern.
    for (std::uint8_t order : module.orders)
        if (order >= module.patterns.size()) throw std::invalid_argument("order names a missing pattern");

    std::vector<std::uint8_t> out;
    PutText(out, "Extended Module: ", 17, ' ');
    PutText(out, module.name, 20, ' ');
    PutU8(out, 0x1a);
    PutText(out, "FastTracker v2.00", 20, ' ');
    PutU16(out, 0x0104);
    PutU32(out, HeaderSize);
    PutU16(out, static_cast<unsigned>(module.orders.size()));
    PutU16(out, static_cast<unsigned>(module.restart));
    PutU16(out, static_cast<unsigned>(module.channels));
    PutU16(out, static_cast<unsigned>(module.patterns.size()));
    PutU16(out, static_cast<unsigned>(module.instruments.size()));
    PutU16(out, FlagLinearFrequencies);
    PutU16(out, static_cast<unsigned>(module.speed));
    PutU16(out, static_cast<unsigned>(module.bpm));
    // Table slots past the order count are written as zero.
    for (std::size_t i = 0; i < 256; ++i) PutU8(out, i < module.orders.size() ? module.orders[i] : 0);

    for (const Pattern& pattern : module.patterns) {
        // The packed cells run row by row across the module's channels, so a pattern of another
        // width would be misread.
        if (pattern.channels != module.channels || pattern.rows < 1 || pattern.rows > 256)
            throw std::invalid_argument("pattern size does not fit the module");
        const std::vector<std::uint8_t> packed = PackPattern(pattern);
        // The packed size is stored in a 16-bit field.
        if (packed.size() > 0xffff) throw std::invalid_argument("packed pattern too large");
        PutU32(out, PatternHeaderSize);
        PutU8(out, 0);  // packing type
        PutU16(out, static_cast<unsigned>(pattern.rows));
        PutU16(out, static_cast<unsigned>(packed.size()));
        out.insert(out.end(), packed.begin(), packed.end());
    }
    // Instruments come after all patterns, as the header counts announce.
    for (const Instrument& instrument : module.instruments) PutInstrument(out, instrument);
    return out;
}

}  // namespace soundtrack
