/*
 * Checks the XM writer byte by byte and by loading its output with libopenmpt. TinyModule builds
 * one small module: the header test walks it field by field at fixed offsets, the rejection test
 * breaks it in three ways, and the round-trip test plays it. The packing test instead feeds single
 * cells to PackPattern. U16 and U32 read little-endian values, the byte order XM fields use.
 */
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "xm_writer.h"

namespace {

using soundtrack::Cell;
using soundtrack::Module;
using soundtrack::Pattern;

// Low byte first; U32 joins two such halves, the lower at the lower address.
unsigned U16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }
std::string Text(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t n) { return {b.begin() + at, b.begin() + at + n}; }

// Two channels, one two-row pattern played twice, one looped instrument.
Module TinyModule() {
    Module m;
    m.name = "tiny";
    m.channels = 2;
    m.speed = 4;
    m.bpm = 125;
    m.orders = {0, 0};
    // A 2-by-2 pattern of empty cells, so only the two cells set below carry data.
    Pattern p = Pattern::Empty(2, 2);
    p.At(0, 0) = Cell{soundtrack::NoteC4, 1, 0x30, 0, 0};
    p.At(1, 1) = Cell{0, 0, 0, soundtrack::EffectSync, 7};
    m.patterns.push_back(p);
    soundtrack::Instrument instrument;
    instrument.name = "beep";
    instrument.sample.data = {0, 1000, -1000, 0};
    instrument.sample.loopStart = 1;
    instrument.sample.loopLength = 3;
    // Two envelope points, (tick 0, value 64) and (tick 10, value 32), with sustain on point 1, as
    // the instrument header checks read back.
    instrument.volumeEnvelope = {{{0, 64}, {10, 32}}, 1};
    m.instruments.push_back(instrument);
    return m;
}

TEST(XmWriter, HeaderFields) {
    const std::vector<std::uint8_t> xm = soundtrack::WriteXm(TinyModule());
    EXPECT_EQ(Text(xm, 0, 17), "Extended Module: ");
    EXPECT_EQ(Text(xm, 17, 4), "tiny");
    EXPECT_EQ(xm[37], 0x1a);
    EXPECT_EQ(Text(xm, 38, 20), "FastTracker v2.00   ");  // players key FT2 behaviour on this
    EXPECT_EQ(U16(xm, 58), 0x0104u);
    EXPECT_EQ(U32(xm, 60), 276u);   // header size, counted from this field
    EXPECT_EQ(U16(xm, 64), 2u);     // song length
    EXPECT_EQ(U16(xm, 66), 0u);     // restart position
    EXPECT_EQ(U16(xm, 68), 2u);     // channels
    EXPECT_EQ(U16(xm, 70), 1u);     // patterns
    EXPECT_EQ(U16(xm, 72), 1u);     // instruments
    EXPECT_EQ(U16(xm, 74), 1u);     // linear frequency table
    EXPECT_EQ(U16(xm, 76), 4u);     // speed
    EXPECT_EQ(U16(xm, 78), 125u);   // BPM
    EXPECT_EQ(xm[80], 0);
    EXPECT_EQ(xm[81], 0);

    // The pattern header follows the song header, whose size counts from offset 60: 60 + 276 =
    // 336. It holds its own length 9, packing type 0, the row count and the packed data size.
    const std::size_t pattern = 60 + 276;
    EXPECT_EQ(U32(xm, pattern), 9u);
    EXPECT_EQ(xm[pattern + 4], 0);
    EXPECT_EQ(U16(xm, pattern + 5), 2u);
    // 0x87 flags note, instrument and volume (0x01, 0x02, 0x04 under the packing bit 0x80), each
    // empty cell is a lone 0x80, and 0x98 flags effect and parameter for effect 35 with parameter
    // 7.
    const std::vector<std::uint8_t> packed = {0x87, 49, 1, 0x30, 0x80, 0x80, 0x98, 35, 7};
    ASSERT_EQ(U16(xm, pattern + 7), packed.size());
    EXPECT_EQ(std::vector<std::uint8_t>(xm.begin() + pattern + 9, xm.begin() + pattern + 9 + packed.size()), packed);

    const std::size_t instrument = pattern + 9 + packed.size();
    EXPECT_EQ(U32(xm, instrument), 263u);
    EXPECT_EQ(U16(xm, instrument + 27), 1u);           // one sample
    EXPECT_EQ(U32(xm, instrument + 29), 40u);          // sample header size
    EXPECT_EQ(U16(xm, instrument + 129), 0u);          // first envelope point: tick 0,
    EXPECT_EQ(U16(xm, instrument + 131), 64u);         // value 64
    EXPECT_EQ(xm[instrument + 225], 2);                // two volume points
    EXPECT_EQ(xm[instrument + 227], 1);                // sustain on point 1
    EXPECT_EQ(xm[instrument + 233], 3);                // envelope on, with sustain
    // The sample header follows the instrument header's 263 bytes.
    const std::size_t sample = instrument + 263;
    EXPECT_EQ(U32(xm, sample), 8u);                    // lengths count bytes
    // Loop start 1 and loop length 3, counted in samples, become 2 and 6 bytes for 16-bit data.
    EXPECT_EQ(U32(xm, sample + 4), 2u);
    EXPECT_EQ(U32(xm, sample + 8), 6u);
    EXPECT_EQ(xm[sample + 14], 0x11);                  // 16-bit, forward loop
    const std::size_t data = sample + 40;
    ASSERT_EQ(xm.size(), data + 8);
    // Sample data is stored as differences from the previous sample: 0, 1000 - 0, -1000 - 1000 and
    // 0 - (-1000).
    const std::int16_t deltas[] = {0, 1000, -2000, 1000};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<std::int16_t>(U16(xm, data + 2 * i)), deltas[i]) << i;
}

TEST(XmWriter, PacksEachCellByItsFields) {
    struct Case { Cell cell; std::vector<std::uint8_t> bytes; const char* why; };
    // The flag byte is 0x80 plus 0x01 note, 0x02 instrument, 0x04 volume, 0x08 effect and 0x10
    // parameter, followed by only the flagged fields: 0x9b = 0x80 + 0x01 + 0x02 + 0x08 + 0x10. A
    // cell with all five fields is written as its five bytes with no flag byte, one shorter than
    // packing it.
    const Case cases[] = {
        {{}, {0x80}, "an empty cell is one flag byte"},
        {{49, 2, 0x40, 0x0f, 0x06}, {49, 2, 0x40, 0x0f, 0x06}, "a full cell is stored raw"},
        {{97, 0, 0, 0, 0}, {0x81, 97}, "key off alone"},
        {{0, 0, 0, 0, 0x37}, {0x90, 0x37}, "arpeggio is effect 0: only the parameter is stored"},
        {{0, 0, 0x30, 0x0f, 0}, {0x8c, 0x30, 0x0f}, "an effect with a zero parameter"},
        {{61, 5, 0, 0x23, 4}, {0x9b, 61, 5, 0x23, 4}, "note, instrument and sync, no volume"},
    };
    for (const Case& c : cases) {
        Pattern p = Pattern::Empty(1, 1);
        p.At(0, 0) = c.cell;
        EXPECT_EQ(soundtrack::PackPattern(p), c.bytes) << c.why;
    }
}

TEST(XmWriter, RejectsModulesPlayersCannotLoad) {
    // Each copy breaks one rule, namely three channels, an order naming pattern 1 when only
    // pattern 0 exists, or no orders at all, and each must throw invalid_argument.
    Module odd = TinyModule();
    odd.channels = 3;
    EXPECT_THROW(soundtrack::WriteXm(odd), std::invalid_argument);
    Module missing = TinyModule();
    missing.orders = {0, 1};
    EXPECT_THROW(soundtrack::WriteXm(missing), std::invalid_argument);
    Module empty = TinyModule();
    empty.orders.clear();
    EXPECT_THROW(soundtrack::WriteXm(empty), std::invalid_argument);
}

// The bytes read back through the same library the show plays them with.
TEST(XmWriter, LibopenmptReadsItBack) {
    const std::vector<std::uint8_t> xm = soundtrack::WriteXm(TinyModule());
    openmpt::module module(xm);
    EXPECT_EQ(module.get_num_channels(), 2);
    EXPECT_EQ(module.get_num_orders(), 2);
    EXPECT_EQ(module.get_num_instruments(), 1);
    EXPECT_EQ(module.get_pattern_num_rows(0), 2);
    // FT2's C-4 (note 49, the 8363 Hz note); libopenmpt names octaves one higher.
    EXPECT_EQ(module.format_pattern_row_channel_command(0, 0, 0, openmpt::module::command_note), "C-5");
    // Effect 35 shows as Z because XM effect letters run 0 to 9 and then A to Z.
    EXPECT_EQ(module.format_pattern_row_channel_command(0, 1, 1, openmpt::module::command_effect), "Z");
    EXPECT_EQ(module.get_pattern_row_channel_command(0, 1, 1, openmpt::module::command_parameter), 7);
    // Two orders of two rows at speed 4 and 125 BPM: a tick lasts 2.5 / 125 = 0.02 s, so 4 rows *
    // 4 ticks * 0.02 s = 0.32 s.
    EXPECT_NEAR(module.get_duration_seconds(), 4 * 0.08, 1e-6);
}

}  // namespace
