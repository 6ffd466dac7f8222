// The terminal backend's pure parts: key decoding, where the frame sits in
// terminals of other sizes, and the code page 437 glyph table.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/byte_buffer.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/layout.h"

namespace {

using namespace platform::terminal;

// One read: its bytes and when it was made (ms).
struct Read {
    // A view, not a copy, so the bytes must outlive the Decode call; here they point into string
    // literals or into the reply the caller passes.
    std::string_view bytes;
    // The decoder compares these times with EscapeWaitMs: an ESC at 0 ms followed by an empty read
    // at EscapeWaitMs becomes the Escape key, while one followed at EscapeWaitMs - 1 does not.
    std::int64_t atMs;
};

// Feeds the reads in order, each followed by nothing read 1 ms later (as
// the next frame would find), and returns every key decoded.
std::vector<int> Decode(std::vector<Read> reads) {
    // The decoder keeps its queue between calls, so each decode starts by clearing it, or keys
    // from the previous case would show up in this one.
    ClearKeys();
    // Empty reads matter too: they are how the passing of time reaches the decoder, so a held ESC
    // can be released as Escape.
    for (const Read& read : reads) DecodeKeys(read.bytes, read.atMs);
    std::vector<int> keys;
    while (KeyQueued()) keys.push_back(PopKey());
    return keys;
}

// The same bytes arriving one at a time, gapMs apart, then nothing until
// well past the Escape wait.
std::vector<int> DecodeByteByByte(std::string_view bytes, std::int64_t gapMs) {
    std::vector<Read> reads;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        reads.push_back({bytes.substr(i, 1), static_cast<std::int64_t>(i) * gapMs});
        // With a gap of 1 ms, gapMs / 2 is 0, so this empty read shares the byte's time.
        reads.push_back({"", static_cast<std::int64_t>(i) * gapMs + gapMs / 2});  // a frame in between
    }
    // A last empty read far past the wait, so any ESC still held alone would be reported; the
    // tests expect none from a reply.
    reads.push_back({"", static_cast<std::int64_t>(bytes.size()) * gapMs + 10 * EscapeWaitMs});
    return Decode(reads);
}

// A held ESC becomes Escape only after the wait with nothing behind it; sequences, string replies
// and kitty key reports give other keys or nothing. For kitty, 99 is 'c', and Ctrl gives 99 & 31 =
// 3.
TEST(TerminalKeyboard, OnlyALoneEscapeIsTheEscapeKey) {
    constexpr int Esc = EscapeKeyCode, Other = OtherKeyCode;
    constexpr std::int64_t Wait = EscapeWaitMs;
    struct Case {
        std::vector<Read> reads;
        std::vector<int> keys;
        const char* why;
    };
    const Case cases[] = {
        {{{"\x1b", 0}, {"", Wait}}, {Esc}, "Escape once nothing followed it for the wait"},
        {{{"\x1b", 0}, {"", Wait - 1}}, {}, "not before: it may begin a sequence"},
        {{{"x", 0}}, {'x'}, "a plain key"},
        {{{"ab\x1b", 0}, {"", Wait}}, {'a', 'b', Esc}, "Escape after typed keys"},
        {{{"\x1b\x1b", 0}, {"", Wait}}, {Esc, Esc}, "Escape pressed twice"},
        {{{"\x1b[A", 0}}, {Other}, "arrow"},
        {{{"\x1b[1;5A", 0}}, {Other}, "Ctrl+arrow"},
        {{{"\x1bOP", 0}}, {Other}, "F1 (SS3)"},
        {{{"\x1b[15~", 0}}, {Other}, "F5"},
        {{{"\x1b[A\x1b", 0}, {"", Wait}}, {Other, Esc}, "arrow then Escape"},
        {{{"\x1bx", 0}}, {Other}, "Alt+x"},
        {{{"\xc3\xa9", 0}}, {Other}, "a non-ASCII character is one key"},
        {{{"\xc3", 0}, {"\xa9", 5}}, {Other}, "also split over two reads"},
        {{{"\x1b", 0}, {"[1;", 5}, {"5A", 10}, {"", 10 * Wait}}, {Other}, "a key sequence split over reads"},
        {{{"\x1b", 0}, {"[A", 10 * Wait}}, {Other}, "what the next read brings continues the sequence"},
        {{{"\x1b[1;", 0}, {"", 10 * Wait}}, {}, "a cut-off sequence is no key, and no Escape"},
        {{{"\x1b[1;", 0}, {"\x1b", 5}, {"", 5 + Wait}}, {Esc}, "Escape after a cut-off sequence"},
        {{{"\x1bP1$r0m\x1b\\", 0}, {"", Wait}}, {}, "a DCS reply is no key"},
        {{{"\x1b_Gi=31;OK\x1b\\", 0}, {"", Wait}}, {}, "an APC reply (kitty's) is no key"},
        {{{"\x1b]11;rgb:0000/0000/0000\x07", 0}, {"", Wait}}, {}, "an OSC reply ended by BEL is no key"},
        {{{"\x1bPabc\x1b[A", 0}}, {Other}, "an ESC that cuts a string short begins the next sequence"},
        {{{"\x1bP", 0}, {"x\x1b", 5}, {"", 5 + Wait}}, {Esc}, "Alt+P then Escape still quits"},
        {{{"\x1b[27u", 0}}, {Esc}, "kitty: Escape, at once"},
        {{{"\x1b[27;1u", 0}}, {Esc}, "kitty: Escape, no modifiers"},
        {{{"\x1b[27;5u", 0}}, {Other}, "kitty: Ctrl+Escape"},
        {{{"\x1b[97u", 0}}, {'a'}, "kitty: a"},
        {{{"\x1b[99;5u", 0}}, {3}, "kitty: Ctrl+C gives its control code"},
        {{{"\x1b[57441;2u", 0}}, {Other}, "kitty: a modifier key"},
        {{{"\x1b[?1u", 0}}, {Other}, "kitty: the flags reply is no key code"},
        {{{"\x1b[27;1;11111111111111111111111111111111111u", 0}}, {Other}, "parameters too long for a key"},
    };
    // Vectors are compared whole, so extra, missing or reordered keys all fail the case.
    for (const Case& c : cases) EXPECT_EQ(Decode(c.reads), c.keys) << c.why;
}

// A terminal's reply that comes late, a byte at a time with gaps shorter
// than the Escape wait (a slow link, a loaded terminal), is never Escape.
TEST(TerminalKeyboard, LateRepliesByteByByteAreNeverEscape) {
    constexpr int Other = OtherKeyCode;
    const struct {
        std::string_view reply;
        std::vector<int> keys;
    } cases[] = {
        {"\x1b[?62;4c", {Other}},                           // DA1
        {"\x1b[6;17;8t", {Other}},                          // cell size
        {"\x1b[?2;0;1000;850S", {Other}},                   // sixel geometry
        {"\x1b_Gi=31;OK\x1b\\", {}},                        // kitty graphics
        {"\x1bP>|xterm(390)\x1b\\", {}},                    // DCS
        {"\x1b]10;rgb:ffff/ffff/ffff\x1b\\", {}},           // OSC ended by ST
        {"\x1b[?62;c\x1b_Gi=31;OK\x1b\\\x1b[4;850;1280t", {Other, Other}},
    };
    for (const auto& c : cases) {
        // Every gap stays under the Escape wait, the last only 10 ms under it, so no ESC of a
        // reply stands alone long enough to become Escape.
        for (const std::int64_t gap : {std::int64_t{1}, std::int64_t{10}, EscapeWaitMs - 10}) {
            // The message drops the leading ESC so the failure output does not send an escape
            // sequence to the terminal.
            EXPECT_EQ(DecodeByteByByte(c.reply, gap), c.keys) << "a byte every " << gap << " ms: " << c.reply.substr(1);
        }
    }
}

// A paste bigger than the queue: the keys that fit are kept, and an
// Escape behind them still takes the last place.
TEST(TerminalKeyboard, EscapeBehindAFullQueueIsKept) {
    // 600 keys are more than the queue holds; the test asks only that over 256 survive and that
    // Escape comes last.
    const std::string paste(600, 'p');
    ClearKeys();
    DecodeKeys(paste, 0);
    DecodeKeys(std::string_view("\x1b"), 1);
    // Exactly the wait after the ESC at 1 ms, which the first keyboard case shows is enough to
    // release it.
    DecodeKeys({}, 1 + EscapeWaitMs);
    int count = 0, last = 0;
    while (KeyQueued()) {
        last = PopKey();
        ++count;
    }
    EXPECT_GT(count, 256);
    // Even with the queue full of pasted keys, Escape takes the last place rather than being lost.
    EXPECT_EQ(last, EscapeKeyCode);
}

TEST(TerminalKeyboard, QueueHandsOutOneKeyAtATime) {
    ClearKeys();
    // The kitty report of Escape (27 then u) is a whole sequence, so it is queued at once, with no
    // empty read to wait for.
    DecodeKeys(std::string_view("q\x1b[27u"), 0);
    EXPECT_EQ(PopKey(), 'q');
    EXPECT_TRUE(KeyQueued());
    EXPECT_EQ(PopKey(), EscapeKeyCode);
    EXPECT_FALSE(KeyQueued());
    // An empty queue hands out 0.
    EXPECT_EQ(PopKey(), 0);
}

// The 80x50 frame is centred by halving the spare cells: 100x61 gives origin (100-80)/2 = 10 and
// (61-50)/2 = 5, and 81x51 gives 0 and 0 because half of 1 is dropped. When too small, one row is
// held back for the message: 70x40 shows 39 frame rows.
TEST(TerminalLayout, CentresInLargerTerminalsAndClipsInSmallerOnes) {
    struct Case {
        int columns, rows;
        Layout want;
        const char* why;
    };
    const Case cases[] = {
        {80, 50, {80, 50, 0, 0, 80, 50, false}, "exact fit"},
        {100, 61, {100, 61, 10, 5, 80, 50, false}, "centred"},
        {81, 51, {81, 51, 0, 0, 80, 50, false}, "odd extra cell stays right and below"},
        {70, 40, {70, 40, 0, 0, 70, 39, true}, "clipped, last row for the message"},
        {100, 40, {100, 40, 10, 0, 80, 39, true}, "too short but wide: centred across"},
        {70, 60, {70, 60, 0, 4, 70, 50, true}, "too narrow but tall: message below the frame"},
        {0, 0, {1, 1, 0, 0, 1, 0, true}, "a degenerate size draws no frame rows"},
    };
    for (const Case& c : cases) {
        const Layout got = ComputeLayout(c.columns, c.rows, 80, 50);
        // The fields go into arrays so a failure prints all seven side by side; tooSmall becomes
        // an int to share the array type.
        EXPECT_EQ((std::array{got.terminalColumns, got.terminalRows, got.originColumn, got.originRow,
                              got.visibleColumns, got.visibleRows, int{got.tooSmall}}),
                  (std::array{c.want.terminalColumns, c.want.terminalRows, c.want.originColumn, c.want.originRow,
                              c.want.visibleColumns, c.want.visibleRows, int{c.want.tooSmall}}))
            << c.why;
    }
}

TEST(TerminalLayout, SizeMessageSaysHowToFixItAndFitsTheRow) {
    std::array<char, 256> storage;
    ByteBuffer out = MakeByteBuffer(storage);
    AppendSizeMessage(out, ComputeLayout(200, 30, 80, 50), 80, 50);
    EXPECT_EQ(View(out), "Terminal is 200x30, the show needs 80x50: enlarge the window or use a smaller font.");
    out.length = 0;
    AppendSizeMessage(out, ComputeLayout(20, 10, 80, 50), 80, 50);
    // At 20 columns the message is cut to 20 bytes: "Terminal is 20x10, t" is exactly 20
    // characters.
    EXPECT_EQ(View(out), "Terminal is 20x10, t");
}

TEST(TerminalCp437, EveryCodeHasItsOwnGlyph) {
    EXPECT_EQ(Cp437Utf8[0], " ");
    EXPECT_EQ(Cp437Utf8[32], " ");
    EXPECT_EQ(Cp437Utf8[1], "☺");
    EXPECT_EQ(Cp437Utf8[127], "⌂");
    EXPECT_EQ(Cp437Utf8[176], "░");
    EXPECT_EQ(Cp437Utf8[FullBlockChar], "█");
    EXPECT_EQ(Cp437Utf8[LowerHalfChar], "▄");
    EXPECT_EQ(Cp437Utf8[UpperHalfChar], "▀");
    EXPECT_EQ(Cp437Utf8[255], "\u00a0");
    // A set keeps one copy of each glyph, so the count exposes any second pair sharing a glyph
    // besides 0 and 32.
    std::set<std::string_view> distinct(Cp437Utf8.begin(), Cp437Utf8.end());
    EXPECT_EQ(distinct.size(), 255u) << "only 0 and 32 share a glyph";
    for (std::string_view glyph : Cp437Utf8) {
        // Asserted first so glyph[0] below never reads an empty view.
        ASSERT_FALSE(glyph.empty());
        // Checking the first byte excludes glyphs that begin with a C0 control; a multi-byte glyph
        // starts with a UTF-8 lead byte, which is above 0x20.
        EXPECT_GE(static_cast<unsigned char>(glyph[0]), 0x20) << "no control bytes reach the terminal";
    }
}

}  // namespace
