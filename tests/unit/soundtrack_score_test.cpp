/*
 * Tests the score compiler: CompileScore turns score text (tempo, rows per pattern, instruments,
 * channels, phrases, patterns built from chords and lanes, an order list and sync marks) into a
 * Module, whose orders index its patterns and whose patterns hold one Cell per row and channel.
 * Most tests append a tail to the shared Head and look up chosen cells through CellAt. They
 * compare each against a table row of expected note, volume, instrument, effect or parameter, and
 * the row's reason is printed on failure. Malformed scores must throw ScoreError with a message
 * naming the fault.
 */
#include <gtest/gtest.h>

#include <string>

#include "score.h"
#include "xm_writer.h"

namespace {

using soundtrack::Module;

// Channels: 0 bass, 1-3 pads, 4 arp, 5 sync. Patterns are one 16-row bar.
const std::string Head = R"(speed 4
bpm 125
rows 16
instruments bass pad arp
channel bass
channel pad1 voice 1 pan 80
channel pad2 voice 2
channel pad3 voice 3
channel arp
channel sync
phrase line bass step 4 oct 2
    1 5 8 ^
phrase hold pad step 16 oct 4
    c
phrase run arp step 2 oct 5
    a ~
phrase sharp arp step 16
    F#3v20:A01 # a sharp, then a comment
pattern one
    chords Am
    bass line
    pad hold
    arp run
pattern two from one
    chords C
    bass _4 line+2>
    arp sharp
)";

// Resolves an order position through m.orders to its pattern; operator[] does no bounds check, so
// order must be below m.orders.size().
const soundtrack::Cell& CellAt(const Module& m, int order, int row, int channel) {
    return m.patterns[m.orders[static_cast<std::size_t>(order)]].At(row, channel);
}

TEST(SoundtrackScore, ExpandsChordsDegreesAndArpeggios) {
    // "sync 5 2 4" puts scene 5 at order 2, row 4, which the last case reads back on channel 5.
    const Module m = soundtrack::CompileScore(Head + "order one one two\nsync 5 2 4\n");
    ASSERT_EQ(m.channels, 6);
    EXPECT_EQ(m.speed, 4);
    EXPECT_EQ(m.bpm, 125);
    ASSERT_EQ(m.orders, (std::vector<std::uint8_t>{0, 0, 1}));  // the repeat is stored once
    struct Case { int order, row, channel, note, volume, effect, param; const char* why; };
    // Notes count semitones from 1 for C-0, so A-2 is 1 + 2*12 + 9 = 34, D-2 is 27 and 97, one
    // past B-7, is the release. v20 is stored as 0x10 + 20 = 0x24, A01 as effect 10 with 0x01, and
    // the arpeggio parameter 0x37 steps 3 and 7 semitones above the root.
    const Case cases[] = {
        {0, 0, 0, 34, 0, 0, 0, "degree 1 over Am in octave 2 is A-2"},
        {0, 4, 0, 41, 0, 0, 0, "degree 5 is the fifth above, E-3"},
        {0, 8, 0, 46, 0, 0, 0, "degree 8 is the octave, A-3"},
        {0, 12, 0, 97, 0, 0, 0, "^ releases the key"},
        {0, 0, 1, 49, 0, 8, 80, "pad voice 1: lowest tone of Am close to E-4, C-4, panned on its note"},
        {0, 0, 2, 53, 0, 0, 0, "pad voice 2: E-4"},
        {0, 0, 3, 58, 0, 0, 0, "pad voice 3: A-4"},
        {0, 0, 4, 70, 0, 0, 0x37, "arpeggio on the root A-5, minor third and fifth"},
        {0, 1, 4, 0, 0, 0, 0x37, "the arpeggio runs through its step"},
        {0, 3, 4, 0, 0, 0, 0x37, "~ keeps it running"},
        {2, 4, 0, 27, 0, 0, 0, "after a 4-row rest, degree 1 over C lifted 2 semitones, D-2"},
        {2, 15, 0, 97, 0, 0, 0, "the phrase cut at the pattern's end lost its ^: the compiler releases the key itself"},
        {2, 0, 4, 43, 0x24, 10, 0x01, "a sharp with volume and effect A01, not a comment"},
        {2, 4, 5, 0, 0, soundtrack::EffectSync, 5, "the sync command with the scene number"},
    };
    for (const Case& c : cases) {
        const soundtrack::Cell& cell = CellAt(m, c.order, c.row, c.channel);
        EXPECT_EQ(cell.note, c.note) << c.why;
        EXPECT_EQ(cell.volume, c.volume) << c.why;
        EXPECT_EQ(cell.effect, c.effect) << c.why;
        EXPECT_EQ(cell.param, c.param) << c.why;
    }
    // Pattern two's bass lane opens with _4, so rows 0 to 3 get no note.
    EXPECT_EQ(CellAt(m, 2, 0, 0).note, 0) << "rest rows stay empty";
    // Instrument numbers are 1-based positions in the instruments line: bass 1, pad 2, arp 3.
    EXPECT_EQ(CellAt(m, 0, 0, 0).instrument, 1);
    EXPECT_EQ(CellAt(m, 0, 0, 4).instrument, 3);
}

// Pads change chords legato, also across a pattern's end, and only a note
// of the same instrument still held is tied; levels open every pattern.
TEST(SoundtrackScore, LegatoPadsAndLevels) {
    // The tied phrase strikes C on rows 0 and 8, where Am gives way to Fmaj7. The order list plays
    // patterns three, four, six, five, so order 3 is pattern five, following six's held C-4.
    const Module m = soundtrack::CompileScore(Head + R"(phrase tied pad step 8 oct 4 legato
    c c
pattern three
    chords Am Fmaj7
    pad tied
pattern four level 40 from three
    chords C
pattern five from three
    pad _4 tied>
pattern six from three
    pad hold
order three four six five
)");
    struct Case { int order, row, channel, note, instrument, effect, param; const char* why; };
    // Effect 3 with 0xff slides to the new pitch without naming an instrument, so the held note
    // carries on; a struck note instead gets effect 8 with its channel's pan, 80 for pad1.
    const Case cases[] = {
        {0, 0, 1, 49, 2, 8, 80, "the first note strikes, with the channel's panning"},
        {0, 8, 1, 54, 0, 3, 0xff, "the chord change only moves the pitch: F-4, no instrument"},
        {0, 8, 2, 58, 0, 3, 0xff, "Fmaj7's middle voice A-4"},
        {0, 8, 3, 65, 0, 3, 0xff, "its E goes up to E-5 instead of rubbing a semitone under F-4"},
        {1, 0, 1, 49, 0, 3, 0xff, "tied across the pattern's end"},
        {2, 0, 1, 49, 2, 8, 80, "a phrase that is not legato strikes again"},
        {3, 4, 1, 49, 0, 3, 0xff, "tied to the note held on through the rest rows"},
    };
    for (const Case& c : cases) {
        const soundtrack::Cell& cell = CellAt(m, c.order, c.row, c.channel);
        EXPECT_EQ(cell.note, c.note) << c.why;
        EXPECT_EQ(cell.instrument, c.instrument) << c.why;
        EXPECT_EQ(cell.effect, c.effect) << c.why;
        EXPECT_EQ(cell.param, c.param) << c.why;
    }
    // The level goes in the first free effect column from the right: the sync channel.
    EXPECT_EQ(CellAt(m, 0, 0, 5).effect, soundtrack::EffectGlobalVolume);
    // 64 is the highest level; 65 is rejected in FaultsNameTheLine.
    EXPECT_EQ(CellAt(m, 0, 0, 5).param, 64) << "a pattern without a level plays at full level";
    EXPECT_EQ(CellAt(m, 1, 0, 5).param, 40);
}

// A looped voice sounds until something stops it: where its lane rests,
// ends, or a pattern has no lane for its channel, the held note is
// released. A one-shot rings out, as a key-off would choke it.
TEST(SoundtrackScore, HeldNotesEndWhereTheirLaneRests) {
    // The arp channel plays the bell here. In pattern gaps, held covers bass rows 0 to 7, the rest
    // rows 8 to 11, and held> strikes A-2 at row 12 and is cut at row 15 before its E.
    const Module m = soundtrack::CompileScore(Head + R"(instruments bell
phrase held bass step 4 oct 2
    1 5
phrase ding bell step 4 oct 5
    A-5
pattern gaps
    chords Am
    bass held _4 held>
    arp ding _8
pattern tail
    chords Am
    bass _8 held
pattern quiet
    chords Am
order gaps tail quiet
)");
    struct Case { int order, row, channel, note; const char* why; };
    // Only the note column is checked: 97 marks a release, 0 a cell the compiler left alone.
    const Case cases[] = {
        {0, 8, 0, 97, "the rest within the pattern releases the held E"},
        {0, 12, 0, 34, "the next note strikes after the rest"},
        {0, 15, 0, 97, "the phrase cut at the pattern's end releases its last note"},
        {1, 0, 0, 0, "nothing held: the lane's opening rest writes nothing"},
        {1, 12, 0, 41, "a note held to the pattern's end"},
        {2, 0, 0, 97, "released where the next pattern has no lane for it"},
        {0, 4, 4, 0, "the bell's lane rests, but a one-shot rings on"},
        {1, 0, 4, 0, "nor is it stopped where the next pattern has no lane for it"},
        {0, 0, 1, 0, "no pad lane and nothing held: the pad channels stay empty"},
    };
    for (const Case& c : cases) EXPECT_EQ(CellAt(m, c.order, c.row, c.channel).note, c.note) << c.why;
}

// Channels that take turns share a lane: its notes alternate between them
// with each channel's own panning, a volume stays with its note. A channel
// with two pans sets them on its notes in turn.
TEST(SoundtrackScore, ChannelsTakingTurnsAlternateNotes) {
    // This score has no Head and no chords line and still compiles, its phrase naming only
    // absolute notes.
    const Module m = soundtrack::CompileScore(R"(rows 16
instruments bell
channel bell1 pan 200 turns
channel bell2 pan 60 turns
channel hat pan 100/150
channel spare
phrase ding bell step 4
    A-5 C-6v20 E-6 .
pattern p
    bell ding
    hat ding
order p
)");
    struct Case { int row, channel, note, volume, param; const char* why; };
    // ding places a token every 4 rows: A-5 on row 0, C-6v20 on row 4, E-6 on row 8. The volume
    // 0x10 + 20 follows C-6 onto whichever channel plays it, and param is the pan written with
    // each note.
    const Case cases[] = {
        {0, 0, 70, 0, 200, "the first note on the first channel"},
        {4, 1, 73, 0x10 + 20, 60, "the second on the other, with its volume and that channel's panning"},
        {8, 0, 77, 0, 200, "and back"},
        {4, 0, 0, 0, 0, "nothing left behind"},
        {0, 2, 70, 0, 100, "the first pan"},
        {4, 2, 73, 0x10 + 20, 150, "the second"},
        {8, 2, 77, 0, 100, "the first again"},
    };
    for (const Case& c : cases) {
        const soundtrack::Cell& cell = CellAt(m, 0, c.row, c.channel);
        EXPECT_EQ(cell.note, c.note) << c.why;
        EXPECT_EQ(cell.volume, c.volume) << c.why;
        EXPECT_EQ(cell.param, c.param) << c.why;
    }
}

TEST(SoundtrackScore, FaultsNameTheLine) {
    struct Case { std::string tail; std::string message; };
    const Case cases[] = {
        {"pattern long\n    chords Am\n    bass line line line line line\norder long\n", "score line 30: phrase line runs past the end"},
        {"phrase fx bass\n    A-2:4G1\n", "two hex digits"},
        {"pattern odd\n    bass nothing\norder odd\n", "score line 29: unknown phrase nothing"},
        {"pattern odd\n    chords Hm\norder odd\n", "bad chord"},
        {"pattern bare\n    bass line\norder bare\n", "without chords"},
        {"order missing\n", "unknown pattern missing"},
        {"order one\nsync 1 0 16\n", "sync row out of range"},
        {"phrase bad bass\n    Q-4\n", "bad token"},
        {"pattern loud level 65\n    chords Am\norder loud\n", "level out of range"},
        {"channel pad4 voice 0\n", "voice must be at least 1"},
        {"channel wide pan 256\n", "pan out of range"},
    };
    for (const Case& c : cases) {
        try {
            soundtrack::CompileScore(Head + c.tail);
            // Reached only if CompileScore returned; a thrown ScoreError passes when its what()
            // contains the expected text anywhere.
            ADD_FAILURE() << "accepted: " << c.tail;
        } catch (const soundtrack::ScoreError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

}  // namespace
