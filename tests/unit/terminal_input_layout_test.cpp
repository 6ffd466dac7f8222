// The terminal backend's pure parts: key decoding, where the frame sits in
// terminals of other sizes, and the code page 437 glyph table.

#include <gtest/gtest.h>

#include <array>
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

std::vector<int> Decode(std::string_view bytes) {
    ClearKeys();
    DecodeKeys(bytes);
    std::vector<int> keys;
    while (KeyQueued()) keys.push_back(PopKey());
    return keys;
}

TEST(TerminalKeyboard, OnlyALoneEscapeIsTheEscapeKey) {
    constexpr int Esc = EscapeKeyCode, Other = OtherKeyCode;
    struct Case {
        std::string_view bytes;
        std::vector<int> keys;
        const char* why;
    };
    const Case cases[] = {
        {"\x1b", {Esc}, "Escape alone in its read"},
        {"x", {'x'}, "a plain key"},
        {"ab\x1b", {'a', 'b', Esc}, "Escape after typed keys"},
        {"\x1b\x1b", {Esc, Esc}, "two Escapes in one read"},
        {"\x1b[A", {Other}, "arrow"},
        {"\x1b[1;5A", {Other}, "Ctrl+arrow"},
        {"\x1bOP", {Other}, "F1 (SS3)"},
        {"\x1b[15~", {Other}, "F5"},
        {"\x1b[A\x1b", {Other, Esc}, "arrow then Escape"},
        {"\x1bx", {Other}, "Alt+x"},
        {"\xc3\xa9", {Other}, "a non-ASCII character is one key"},
        {"\x1b[1;", {Other}, "a cut-off sequence is one other key, not Escape"},
        {"\x1b[27u", {Esc}, "kitty: Escape"},
        {"\x1b[27;1u", {Esc}, "kitty: Escape, no modifiers"},
        {"\x1b[27;5u", {Other}, "kitty: Ctrl+Escape"},
        {"\x1b[97u", {'a'}, "kitty: a"},
        {"\x1b[99;5u", {3}, "kitty: Ctrl+C gives its control code"},
        {"\x1b[57441;2u", {Other}, "kitty: a modifier key"},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.why;
}

TEST(TerminalKeyboard, QueueHandsOutOneKeyAtATime) {
    ClearKeys();
    DecodeKeys(std::string_view("q\x1b"));
    EXPECT_EQ(PopKey(), 'q');
    EXPECT_TRUE(KeyQueued());
    EXPECT_EQ(PopKey(), EscapeKeyCode);
    EXPECT_FALSE(KeyQueued());
    EXPECT_EQ(PopKey(), 0);
}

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
    std::set<std::string_view> distinct(Cp437Utf8.begin(), Cp437Utf8.end());
    EXPECT_EQ(distinct.size(), 255u) << "only 0 and 32 share a glyph";
    for (std::string_view glyph : Cp437Utf8) {
        ASSERT_FALSE(glyph.empty());
        EXPECT_GE(static_cast<unsigned char>(glyph[0]), 0x20) << "no control bytes reach the terminal";
    }
}

}  // namespace
