/*
 * Tests the command-line parsing of capture options and the one-line progress report printed
 * during a capture. Parse puts a program name in front of the words and hands the result to
 * shell::ParseOptions. The table test checks that each word list is accepted or refused, and that
 * a refusal's message contains the expected text. One accepted line is then checked field by
 * field. ParseSeconds is tested on turning decimal seconds into whole milliseconds, and
 * FormatProgress on the exact bar text and its width.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "shell/capture_progress.h"
#include "shell/options.h"

namespace {

// words is taken by value so the char pointers handed to ParseOptions point into this function's
// own strings, which live until the call returns; argv[0] is a fixed program name, as a real
// command line carries one.
bool Parse(std::vector<std::string> words, shell::Options& options, std::string& error) {
    std::vector<char*> argv{const_cast<char*>("glyphwerk")};
    for (std::string& word : words) argv.push_back(word.data());
    return shell::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(CaptureOptions, AcceptedAndRefused) {
    struct Case {
        std::vector<std::string> words;
        const char* error;  // nullptr: accepted
    };
    // Refusals are matched by a substring of the message, not the whole text, so "cannot be
    // combined" passes whichever option names the message also holds.
    const Case cases[] = {
        {{"--capture", "a.mp4", "--scale", "6", "--lossless", "--from", "1.5", "--to", "2", "--quiet"}, nullptr},
        {{"--capture", "a.mp4", "--aspect", "4:3", "--fps", "25"}, nullptr},  // the window's shape, a video's rate
        {{"--capture"}, "--capture needs a file name"},
        {{"--capture", ""}, "--capture needs a file name"},
        {{"--capture", "a.mp4", "--scale", "0"}, "--scale: a whole number from 1 to 6"},
        {{"--capture", "a.mp4", "--scale", "7"}, "--scale: a whole number from 1 to 6"},
        {{"--capture", "a.mp4", "--scale"}, "--scale: a whole number from 1 to 6"},
        {{"--capture", "a.mp4", "--fps", "0"}, "a capture needs a frame rate"},  // "as fast as it goes" has no rate
        {{"--capture", "a.mp4", "--from", "5", "--to", "5"}, "--to must come after --from"},
        {{"--capture", "a.mp4", "--to", "-1"}, "--to: seconds"},
        {{"--capture", "a.mp4", "--frames"}, "cannot be combined"},
        {{"--scale", "2"}, "--scale goes with --capture"},  // nothing to scale without a capture
        {{"--quiet"}, "--quiet goes with --capture"},
        {{"--from", "3"}, "--from goes with --capture"},
    };
    for (const Case& c : cases) {
        shell::Options options;
        std::string error;
        const bool ok = Parse(c.words, options, error);
        // The cases carry no index, so the last word labels a failure; an empty word list would
        // give an empty label.
        SCOPED_TRACE(c.words.empty() ? "" : c.words.back());
        EXPECT_EQ(ok, c.error == nullptr) << error;
        if (c.error != nullptr) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    // A separate accepted line is checked field by field: with no --scale the default scale is
    // kept, and "1.5" and "2" seconds become 1500 and 2000 milliseconds.
    shell::Options options;
    std::string error;
    ASSERT_TRUE(Parse({"--capture", "a.mkv", "--from", "1.5", "--to", "2"}, options, error)) << error;
    EXPECT_EQ(options.capturePath, "a.mkv");
    EXPECT_EQ(options.scale, shell::DefaultCaptureScale);
    EXPECT_EQ(options.fromMs, 1500);
    EXPECT_EQ(options.toMs, 2000);
}

TEST(CaptureOptions, SecondsToMilliseconds) {
    struct Case {
        const char* text;
        bool ok;
        std::int64_t milliseconds;
    };
    // Accepted text is digits with at most one point and no sign, exponent or unit; fractions
    // finer than a millisecond are cut off, and 1000000 seconds is the largest value accepted.
    const Case cases[] = {
        {"0", true, 0},
        {"12", true, 12000},
        {"12.5", true, 12500},
        {".25", true, 250},
        {"181.76", true, 181760},
        {"1.23456", true, 1234},  // below a millisecond: rounded down
        {"1000000", true, 1000000000},
        {"1000001", false, 0},    // past the limit
        {"", false, 0},
        {".", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {"1e3", false, 0},
        {"1.5s", false, 0},
        {"99999999999999999999999", false, 0},  // would overflow
    };
    for (const Case& c : cases) {
        // The -7 sentinel makes a success that never writes ms fail the comparison below; after a
        // refusal ms is not checked at all.
        std::int64_t ms = -7;
        EXPECT_EQ(shell::ParseSeconds(c.text, ms), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(ms, c.milliseconds) << c.text;
        }
    }
}

TEST(CaptureProgress, BarLine) {
    struct Case {
        shell::CaptureProgress progress;
        const char* line;
    };
    // Read as frames done, frames expected, frame rate and elapsed seconds, the second case works
    // out as 300 / 60 = 5 s of video in 1 s, so 5.0x; the other 300 frames are 5 s of video, which
    // at 5.0x takes 1 s, so 0:01.
    const Case cases[] = {
        {{0, 600, 60, 0.0}, "  0% [....................] frame 0/600  0.0x real time  0:00 left"},
        {{300, 600, 60, 1.0}, " 50% [##########..........] frame 300/600  5.0x real time  0:01 left"},
        {{600, 600, 60, 2.5}, "100% [####################] frame 600/600  4.0x real time  0:00 left"},
        // The estimate was short: the count goes on, the bar stays full.
        {{700, 600, 60, 3.0}, "100% [####################] frame 700/700  3.9x real time  0:00 left"},
        {{10, 10906, 60, 1.0}, "  0% [....................] frame 10/10906  0.2x real time  18:10 left"},
        {{5, 100000, 1, 1.0}, "  0% [....................] frame 5/100000  5.0x real time  5:33:19 left"},
    };
    for (const Case& c : cases) {
        // 96 characters leaves room past the 79-character limit checked below, so an over-long
        // line shows up as a failed length check and not as an overrun.
        std::array<char, 96> line{};
        shell::FormatProgress(c.progress, line);
        EXPECT_STREQ(line.data(), c.line);
        // The limit holds even when the estimate runs into hours, as in the last case.
        EXPECT_LE(std::string(line.data()).size(), 79u);
    }
}

}  // namespace
