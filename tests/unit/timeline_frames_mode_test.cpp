/*
 * Runs frames mode on the headless backend over script text and checks what it writes and how it
 * exits. RunScript picks the backend, resets its state, writes the script to a temporary file,
 * captures stderr while shell::RunFramesMode reads the script and writes records to a second
 * temporary file, then reads those records back. Each script line that is not blank or a comment
 * yields one record of FrameRecordBytes whose first byte is 1 when a scene was presented; a
 * malformed line stops the run with status 2 and an error naming the line.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/frames_mode.h"

namespace {

struct ScriptRun {
    int status;
    std::string records;
    std::string errors;
};

// Frames mode over the given script text, through temporary files.
ScriptRun RunScript(const std::string& script, std::uint32_t startTick = 0) {
    // Backend and headless state are set before the run, so LastCells afterwards reflects this run
    // only.
    platform::UseBackend(platform::Backend::Headless);
    platform::headless::Reset();
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::fwrite(script.data(), 1, script.size(), in);
    std::rewind(in);
    ::testing::internal::CaptureStderr();
    ScriptRun run{shell::RunFramesMode(startTick, in, out), {}, {}};
    run.errors = ::testing::internal::GetCapturedStderr();
    // Output was only written, so ftell gives its length before the rewind for reading.
    run.records.resize(static_cast<std::size_t>(std::ftell(out)));
    std::rewind(out);
    if (!run.records.empty()) {
        EXPECT_EQ(std::fread(run.records.data(), 1, run.records.size(), out), run.records.size());
    }
    // Files from tmpfile are removed when closed.
    std::fclose(in);
    std::fclose(out);
    return run;
}

TEST(FramesMode, OneRecordPerLineFlaggedWhenPresented) {
    // The comment and blank line give no record, surrounding spaces are accepted and the last line
    // needs no newline, so four records come out.
    const ScriptRun run = RunScript("# a comment, then a blank line\n\n0 0 0\n  5000 11 40  \n6000 35 0\n7000 3 0");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.records.size(), 4u * shell::FrameRecordBytes);
    EXPECT_EQ(run.records[0], 1);
    EXPECT_EQ(run.records[shell::FrameRecordBytes], 1);
    const std::string past = run.records.substr(2 * shell::FrameRecordBytes, shell::FrameRecordBytes);
    EXPECT_EQ(past, std::string(shell::FrameRecordBytes, '\0')) << "no scene: flag 0 and zero cells";
    EXPECT_EQ(run.records[3 * shell::FrameRecordBytes], 1) << "the quit flag does not stop the mode";
    // The last record's cells are those the console received.
    const auto& cells = platform::headless::LastCells();
    // The byte after the flag matches the first cell's character, and the record's last byte
    // matches the last cell's attribute.
    EXPECT_EQ(static_cast<std::uint8_t>(run.records[3 * shell::FrameRecordBytes + 1]), cells[0].character);
    EXPECT_EQ(static_cast<std::uint8_t>(run.records[4 * shell::FrameRecordBytes - 1]), cells.back().attribute);
}

TEST(FramesMode, MalformedLinesNameTheLineAndExit2) {
    // 4294967296 is one past the largest 32-bit unsigned value; the others have too few or too
    // many fields, stray characters, a sign or a fraction.
    const char* bad[] = {"1 2", "1 2 3 4", "x 0 0", "-1 0 0", "4294967296 0 0", "1 2 3x", "1 2.5 3"};
    for (const char* line : bad) {
        const ScriptRun run = RunScript(std::string("0 0 0\n# note\n") + line + "\n0 0 0\n");
        EXPECT_EQ(run.status, 2) << line;
        EXPECT_NE(run.errors.find("line 3"), std::string::npos) << line << ": " << run.errors;
        // Only the first line's record is written, so the run stops at the bad line and the line
        // after it never runs.
        EXPECT_EQ(run.records.size(), static_cast<std::size_t>(shell::FrameRecordBytes)) << line;
    }
    const ScriptRun longLine = RunScript("0 0 " + std::string(400, '1') + "\n");
    EXPECT_EQ(longLine.status, 2);
    EXPECT_NE(longLine.errors.find("line 1"), std::string::npos) << longLine.errors;
}

// A script line is quoted back with its control bytes, invalid UTF-8 and
// invisible characters escaped, so it cannot retitle or clear the terminal showing stderr; a NUL
// is named as such, not taken for the end of an overlong line.
TEST(FramesMode, QuotedLinesCannotDriveTheTerminal) {
    using namespace std::string_literals;
    struct Case {
        std::string line;
        const char* message;
    };
    const Case cases[] = {
        {"\x1b]2;x\x07\x1b[2J 0 0", "got \"\\x1b]2;x\\x07\\x1b[2J 0 0\""},
        {"\x9b""2J 0 0", "got \"\\x9b2J 0 0\""},
        {"0 0\x00 0"s, "line 2 holds a NUL byte (byte 4)"},
        {"\x00"s, "line 2 holds a NUL byte (byte 1)"},
        // Invisible or reordering characters are named, so the echo shows
        // why a line that looks right was refused.
        {"\xef\xbb\xbf" "0 0 0", "got \"\\xef\\xbb\\xbf0 0 0\""},
        {"0\xc2\xa0" "0 0", "got \"0\\xc2\\xa00 0\""},
        {"\xe2\x80\xae" "0 0 0", "got \"\\xe2\\x80\\xae0 0 0\""},
    };
    for (const Case& c : cases) {
        const ScriptRun run = RunScript("0 0 0\n" + c.line + "\n0 0 0\n");
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        // No ESC, BEL, the C1 byte 0x9b or NUL may reach stderr; in the NUL case the line is '0',
        // ' ', '0', NUL, so it is byte 4 counting from 1.
        EXPECT_EQ(run.errors.find_first_of("\x1b\x07\x9b"s + '\0'), std::string::npos) << run.errors;
        EXPECT_EQ(run.records.size(), static_cast<std::size_t>(shell::FrameRecordBytes));
    }
}

TEST(FramesMode, TicksUpToTheTopOfTheRange) {
    // The largest 32-bit tick, both as start and in the line, with the 32-bit signed extremes
    // beside it, still runs.
    const ScriptRun run = RunScript("4294967295 -2147483648 2147483647\n", 4294967295u);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.records.size(), static_cast<std::size_t>(shell::FrameRecordBytes));
}

}  // namespace
