/*
 * Checks platform::Printable against a table of inputs. Printable ASCII and visible UTF-8 pass
 * unchanged. Each byte of a control, a malformed, overlong, surrogate or out-of-range sequence, or
 * an invisible or direction-changing character becomes a backslash, x and two lowercase hex
 * digits.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/printable.h"

namespace {

// A literal backslash is escaped too, so every backslash in the output begins an escape.
TEST(Printable, ControlsAndInvalidUtf8AreEscapedByteForByte) {
    struct Case {
        std::string in;
        // A plain C string is enough here, since every expected output spells NUL as text.
        const char* out;
        const char* note;
    };
    using namespace std::string_literals;
    // The s suffix gives the NUL case its full length; a std::string built from a plain literal
    // would stop at the NUL.
    const Case cases[] = {
        {"data/bubblin2.xm 0 0", "data/bubblin2.xm 0 0", "printable ASCII as it is"},
        {"\x1b]2;x\x07\x1b[2J", "\\x1b]2;x\\x07\\x1b[2J", "OSC title and clear screen"},
        {"a\tb\r\n", "a\\x09b\\x0d\\x0a", "tab, CR and LF are controls too"},
        {"nul\0here"s, "nul\\x00here", "NUL inside the text"},
        {"\x7f", "\\x7f", "DEL"},
        {"back\\slash", "back\\x5cslash", "a backslash cannot pass for an escape"},
        {"\xc3\xa9t\xc3\xa9 \xe2\x96\x80\xe2\x96\x84 \xf0\x9f\x8e\xb5", "\xc3\xa9t\xc3\xa9 \xe2\x96\x80\xe2\x96\x84 \xf0\x9f\x8e\xb5",
         "valid UTF-8 of every length passes"},
        {"\xc2\x9b" "31m", "\\xc2\\x9b31m", "C1 CSI as UTF-8"},
        {"\x9b" "31m", "\\x9b31m", "C1 CSI as a raw byte"},
        {"\xc0\xaf", "\\xc0\\xaf", "overlong slash"},
        {"\xe0\x80\xaf", "\\xe0\\x80\\xaf", "overlong three-byte form"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80", "surrogate"},
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", "past U+10FFFF"},
        {"\xe2\x96", "\\xe2\\x96", "sequence cut short at the end"},
        {"\xe2\x96x", "\\xe2\\x96x", "sequence cut short by ASCII"},
        {"\xff\xfe", "\\xff\\xfe", "bytes never in UTF-8"},
        {"\xef\xbb\xbf" "1 2 3", "\\xef\\xbb\\xbf1 2 3", "a byte-order mark"},
        {"1\xc2\xa0" "2", "1\\xc2\\xa02", "a no-break space"},
        {"\xe2\x80\xae" "3 2 1", "\\xe2\\x80\\xae3 2 1", "a right-to-left override"},
        {"a\xe2\x81\xa6" "b\xe2\x81\xa9", "a\\xe2\\x81\\xa6b\\xe2\\x81\\xa9", "a direction isolate and its end"},
        {"a\xe2\x80\x8b" "b", "a\\xe2\\x80\\x8bb", "a zero-width space"},
        {"\xf3\xa0\x80\x81", "\\xf3\\xa0\\x80\\x81", "a tag character"},
        {"\xc2\xa1 \xe2\x80\x90 \xef\xbb\xbe", "\xc2\xa1 \xe2\x80\x90 \xef\xbb\xbe",
         "their neighbours are shown as they are"},
    };
    // The note names the failing case.
    for (const Case& c : cases) EXPECT_EQ(platform::Printable(c.in), c.out) << c.note;
}

}  // namespace
