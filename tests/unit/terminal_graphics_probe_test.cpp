// Asking the terminal what it draws: the replies parsed from any mix of
// bytes, and the whole exchange against a fake terminal on a pty that
// answers as kitty, as xterm with sixel, as a terminal with neither, in
// pieces, or not at all: the right answer, within the time-out, with only
// the queries on its screen and nothing left in its input.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>

#include "platform/terminal/graphics_probe.h"

namespace {

using platform::terminal::ProbeReplies;

const std::string KittyOk = "\x1b_Gi=31;OK\x1b\\";
const std::string CellSize = "\x1b[6;17;8t";
const std::string AreaSize = "\x1b[4;850;1280t";
const std::string SixelGeometry = "\x1b[?2;0;1000;1000S";
const std::string XtermDa1 = "\x1b[?63;1;2;4;6;9;15;22c";
const std::string PlainDa1 = "\x1b[?62;22c";

TEST(GraphicsProbe, RepliesAreReadFromAnyMixOfBytes) {
    const struct {
        std::string bytes;
        bool finished, kitty, sixel;
        int cellWidth, areaWidth, sixelMaxWidth;
        std::size_t unread;  // bytes left for more
        const char* note;
    } cases[] = {
        {KittyOk + CellSize + AreaSize + PlainDa1, true, true, false, 8, 1280, 0, 0, "kitty"},
        {SixelGeometry + CellSize + AreaSize + XtermDa1, true, false, true, 8, 1280, 1000, 0, "xterm -ti vt340"},
        {"\x1b[?1;2c", true, false, false, 0, 0, 0, 0, "neither, no pixel sizes"},
        {"\x1b[?4c", true, false, false, 0, 0, 0, 0, "4 as the class is not sixel"},
        {"\x1b_Gi=31;ENOENT:no\x1b\\" + PlainDa1, true, false, false, 0, 0, 0, 0, "a kitty error is no kitty"},
        {"a\x1b[A" + XtermDa1 + "q", true, false, true, 0, 0, 0, 0, "keys typed around the replies are dropped"},
        {CellSize + "\x1b[?63;4", false, false, false, 8, 0, 0, 7, "a reply cut off is left for more"},
        {"\x1b_Gi=31;O", false, false, false, 0, 0, 0, 9, "a kitty reply cut off"},
        {"\x1b", false, false, false, 0, 0, 0, 1, "a lone ESC at the end"},
        {"\x1bP1$r0m\x1b\\" + PlainDa1, true, false, false, 0, 0, 0, 0, "a DCS string skipped whole"},
    };
    for (const auto& c : cases) {
        ProbeReplies r;
        const std::size_t used = platform::terminal::ParseProbeReplies(c.bytes, r);
        EXPECT_EQ(r.finished, c.finished) << c.note;
        EXPECT_EQ(r.kitty, c.kitty) << c.note;
        EXPECT_EQ(r.sixel, c.sixel) << c.note;
        EXPECT_EQ(r.cellWidth, c.cellWidth) << c.note;
        EXPECT_EQ(r.areaWidth, c.areaWidth) << c.note;
        EXPECT_EQ(r.sixelMaxWidth, c.sixelMaxWidth) << c.note;
        EXPECT_EQ(c.bytes.size() - used, c.unread) << c.note;
    }
    ProbeReplies r;
    platform::terminal::ParseProbeReplies(CellSize + AreaSize + SixelGeometry, r);
    EXPECT_EQ(r.cellHeight, 17);
    EXPECT_EQ(r.areaHeight, 850);
    EXPECT_EQ(r.sixelMaxHeight, 1000);
}

// A pty whose far end plays the terminal: it reads what the program
// writes until the DA1 query, then sends its answer (in pieces, a little
// apart, when split).
struct FakeTerminal {
    int master = -1;
    int slave = -1;
    std::string screen;  // every byte the program wrote

    FakeTerminal() {
        EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        termios modes{};
        tcgetattr(slave, &modes);
        cfmakeraw(&modes);
        tcsetattr(slave, TCSANOW, &modes);
    }
    ~FakeTerminal() {
        close(master);
        close(slave);
    }

    void Answer(const std::string& answer, std::size_t split) {
        std::array<char, 512> buffer;
        while (screen.find("\x1b[c") == std::string::npos) {
            const ssize_t got = read(master, buffer.data(), buffer.size());
            if (got <= 0) return;
            screen.append(buffer.data(), static_cast<std::size_t>(got));
        }
        if (answer.empty()) return;
        const std::size_t first = std::min(split, answer.size());
        write(master, answer.data(), first);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        write(master, answer.data() + first, answer.size() - first);
    }

    bool InputLeft() const {
        pollfd waiting{slave, POLLIN, 0};
        return poll(&waiting, 1, 50) > 0;
    }
};

TEST(GraphicsProbe, AFakeTerminalOnAPtyIsAskedAndLeftClean) {
    const struct {
        std::string answer;
        std::size_t split;
        bool askKitty, askSixel;
        bool finished, kitty, sixel;
        const char* note;
    } cases[] = {
        {KittyOk + CellSize + AreaSize + PlainDa1, 1000, true, true, true, true, false, "kitty"},
        {SixelGeometry + CellSize + AreaSize + XtermDa1, 1000, true, true, true, false, true, "xterm -ti vt340"},
        {SixelGeometry + CellSize + AreaSize + XtermDa1, 5, true, true, true, false, true, "split in a reply"},
        {CellSize + AreaSize + PlainDa1, 1000, false, false, true, false, false, "asked for pixel sizes only"},
        {"\x1b[?1;2c", 1000, true, true, true, false, false, "neither"},
        {"", 0, true, true, false, false, false, "silent: the time-out"},
    };
    for (const auto& c : cases) {
        FakeTerminal terminal;
        std::thread far([&] { terminal.Answer(c.answer, c.split); });
        const auto start = std::chrono::steady_clock::now();
        const ProbeReplies r = platform::terminal::ProbeTerminal(terminal.slave, terminal.slave, c.askKitty,
                                                                 c.askSixel, 200);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        far.join();
        EXPECT_EQ(r.finished, c.finished) << c.note;
        EXPECT_EQ(r.kitty, c.kitty) << c.note;
        EXPECT_EQ(r.sixel, c.sixel) << c.note;
        if (c.finished) {
            EXPECT_LT(ms, 150) << c.note << ": an answer ends the wait";
        } else {
            EXPECT_GE(ms, 195) << c.note;
            EXPECT_LT(ms, 400) << c.note << ": the time-out is kept";
        }
        // Only the queries reached the screen, and nothing is left to read.
        std::array<char, 256> storage;
        platform::terminal::ByteBuffer queries = platform::terminal::MakeByteBuffer(storage);
        platform::terminal::AppendProbeQueries(queries, c.askKitty, c.askSixel);
        EXPECT_EQ(terminal.screen, std::string(View(queries))) << c.note;
        EXPECT_FALSE(terminal.InputLeft()) << c.note << ": reply bytes left in the input";
    }
}

// The user's Escape typed while the probe reads the replies, before or
// after them, is reported (the show must still end on it), and the reply
// behind it is still read.
TEST(GraphicsProbe, AnEscapeTypedDuringTheProbeIsKept) {
    const struct {
        std::string answer;
        std::size_t split;
        bool escape;
        const char* note;
    } cases[] = {
        {"\x1b" + PlainDa1, 1, true, "Escape, then the reply"},
        {PlainDa1 + "\x1b", 1000, true, "the reply, then Escape"},
        {"\x1b\x1b" + PlainDa1, 2, true, "Escape twice"},
        {"a\x1b[A" + PlainDa1, 1000, false, "other keys"},
        {PlainDa1, 1000, false, "no key"},
    };
    for (const auto& c : cases) {
        FakeTerminal terminal;
        std::thread far([&] { terminal.Answer(c.answer, c.split); });
        const ProbeReplies r = platform::terminal::ProbeTerminal(terminal.slave, terminal.slave, false, false, 200);
        far.join();
        EXPECT_TRUE(r.finished) << c.note;
        EXPECT_EQ(r.escapeTyped, c.escape) << c.note;
    }
}

}  // namespace
