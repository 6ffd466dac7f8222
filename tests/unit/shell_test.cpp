/*
 * Checks command-line parsing and the frame loop. Parse builds an argv with a program name in
 * front and calls ParseOptions, which fills Options or returns false with an error message. The
 * FrameLoop fixture switches to the headless backend, sets its clock and a scripted music
 * position, and then calls StartUp. The tests then read the shell's shared globals SceneStartTick,
 * SceneCounter and QuitFlag, and the headless write count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/frame_loop.h"
#include "music/music.h"
#include "shell/options.h"
#include "shell/show_state.h"

namespace {

// words is taken by value so each string's data() is a writable char* that lives through the call.
// The program name is static for the same reason.
bool Parse(std::vector<std::string> words, shell::Options& options, std::string& error) {
    std::vector<char*> argv;
    static std::string program = "glyphwerk";
    argv.push_back(program.data());
    for (auto& word : words) argv.push_back(word.data());
    // argc counts the program name as well as the words.
    return shell::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(Options, ParsesKnownAndRejectsUnknown) {
    struct Case { std::vector<std::string> words; bool ok; std::uint32_t startTick; };
    // 4294967295 is 2^32 − 1 and is accepted. One more than that is refused, as is any value with
    // trailing characters.
    const Case cases[] = {
        {{}, true, 0},
        {{"--frames", "--start-tick", "4294967295"}, true, 4294967295u},  // the whole 32-bit clock
        {{"--frames", "--start-tick"}, false, 0},                         // value missing
        {{"--frames", "--start-tick", "12x"}, false, 0},                  // trailing junk
        {{"--frames", "--start-tick", "4294967296"}, false, 0},           // past 32 bits
        {{"--bogus"}, false, 0},
    };
    for (const Case& c : cases) {
        shell::Options options;
        std::string error;
        EXPECT_EQ(Parse(c.words, options, error), c.ok) << (c.words.empty() ? "" : c.words[0]);
        if (c.ok) {
            EXPECT_EQ(options.startTick, c.startTick);
        } else {
            // Every refusal must come with a message.
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(Options, CellsAndFramesPerSecond) {
    using shell::CellsOption;
    struct Case {
        std::vector<std::string> words;
        bool ok;
        CellsOption cells;
        int fps;
    };
    // A value left out of a refused case is never compared, since only accepted cases check cells
    // and fps.
    const Case cases[] = {
        {{}, true, CellsOption::Auto, 60},                    // wide when it fits, 60 a second
        {{"--cells", "wide"}, true, CellsOption::Wide, 60},
        {{"--cells", "narrow"}, true, CellsOption::Narrow, 60},
        {{"--cells", "Wide"}, false, {}, 0},                  // names are exact
        {{"--cells"}, false, {}, 0},                          // value missing
        {{"--fps", "0"}, true, CellsOption::Auto, 0},         // no limit
        {{"--fps", "144"}, true, CellsOption::Auto, 144},
        {{"--fps", "1000"}, true, CellsOption::Auto, 1000},   // the highest
        {{"--fps", "1001"}, false, {}, 0},
        {{"--fps", "-1"}, false, {}, 0},
        {{"--fps", "30.5"}, false, {}, 0},                    // whole frames only
        {{"--fps", "99999999999"}, false, {}, 0},             // past int
        {{"--fps"}, false, {}, 0},
    };
    for (const Case& c : cases) {
        shell::Options options;
        std::string error;
        // A label made of the first one or two words, for failure messages.
        const std::string words = c.words.empty() ? "" : c.words[0] + (c.words.size() > 1 ? " " + c.words[1] : "");
        ASSERT_EQ(Parse(c.words, options, error), c.ok) << words;
        if (c.ok) {
            EXPECT_EQ(options.cells, c.cells) << words;
            EXPECT_EQ(options.framesPerSecond, c.fps) << words;
        } else {
            // Every refused case here has an option as its first word, and the message must
            // contain it.
            EXPECT_NE(error.find(c.words[0]), std::string::npos) << "the message names the option: " << error;
        }
    }
}

TEST(Options, TerminalOutput) {
    using shell::TerminalOutput;
    const struct {
        std::vector<std::string> words;
        bool ok;
        TerminalOutput output;
    } cases[] = {
        {{}, true, TerminalOutput::Auto},  // asked of the terminal
        {{"--output", "auto"}, true, TerminalOutput::Auto},
        {{"--output", "cells"}, true, TerminalOutput::Cells},
        {{"--output", "sixel"}, true, TerminalOutput::Sixel},
        {{"--output", "kitty"}, true, TerminalOutput::Kitty},
        {{"--output", "Kitty"}, false, {}},  // names are exact
        {{"--output", "window"}, false, {}},
        {{"--output"}, false, {}},  // value missing
    };
    for (const auto& c : cases) {
        shell::Options options;
        std::string error;
        ASSERT_EQ(Parse(c.words, options, error), c.ok) << (c.words.size() > 1 ? c.words[1] : "");
        if (c.ok) {
            EXPECT_EQ(options.terminalOutput, c.output);
        } else {
            EXPECT_NE(error.find("--output"), std::string::npos) << error;
        }
    }
}

// An option that does nothing in the run chosen is refused, naming the
// option and the run; the runs it belongs to take it.
TEST(Options, RefusedWhereTheyDoNotApply) {
    const struct {
        std::vector<std::string> words;
        const char* error;  // nullptr: accepted
    } cases[] = {
        {{"--mute", "--truecolor", "--cells", "wide", "--output", "sixel", "--fps", "30"}, nullptr},
        {{"--window", "--mute", "--fullscreen", "--aspect", "4:3"}, nullptr},
        {{"--frames", "--window", "--aspect", "4:3", "--start-tick", "5"}, nullptr},
        {{"--capture", "a.mp4", "--aspect", "4:3", "--fps", "30"}, nullptr},
        {{"--capture", "a.mp4", "--window"}, "--window goes with a show or --frames, not with --capture"},
        {{"--capture", "a.mp4", "--fullscreen"}, "--fullscreen goes with a show or --frames, not with --capture"},
        {{"--capture", "a.mp4", "--mute"}, "--mute goes with a show with sound, not with --capture"},
        {{"--capture", "a.mp4", "--cells", "wide"}, "--cells goes with a show in the terminal, not with --capture"},
        {{"--frames", "--output", "kitty"}, "--output goes with a show in the terminal, not with --frames"},
        {{"--frames", "--cells", "narrow"}, "--cells goes with a show in the terminal, not with --frames"},
        {{"--frames", "--fps", "30"}, "--fps goes with a show in the terminal or --capture, not with --frames"},
        {{"--frames", "--mute"}, "--mute goes with a show with sound, not with --frames"},
        {{"--frames", "--fullscreen", "--truecolor"}, "--truecolor goes with a show in the terminal, not with --frames"},
        {{"--start-tick", "5"}, "--start-tick goes with --frames"},
        {{"--window", "--start-tick", "5"}, "--start-tick goes with --frames, not with --window"},
        {{"--aspect", "4:3", "--cells", "wide"}, "--cells goes with a show in the terminal, not with --aspect"},
        {{"--window", "--fps", "30"}, "--fps goes with a show in the terminal or --capture, not with --window"},
        {{"--capture", "a.mp4", "--start-tick", "5"}, "--start-tick goes with --frames, not with --capture"},
    };
    for (const auto& c : cases) {
        shell::Options options;
        std::string error;
        std::string words;
        for (const std::string& w : c.words) words += w + " ";
        // A case is accepted exactly when no error text is expected, and a refused case must
        // produce exactly that text.
        EXPECT_EQ(Parse(c.words, options, error), c.error == nullptr) << words << ": " << error;
        if (c.error != nullptr) {
            EXPECT_EQ(error, c.error) << words;
        }
    }
}

class FrameLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::UseBackend(platform::Backend::Headless);
        platform::headless::Reset();
        // StartUp reads the clock, so the tick is set before it. The first test expects 1000 back.
        platform::headless::SetTick(1000);
        music::UseScriptedPosition(0, 0);
        shell::StartUp(false);
    }
};

TEST_F(FrameLoop, StartUpTakesTheSceneClockAtTheCurrentTick) {
    EXPECT_EQ(shell::SceneStartTick, 1000u);
    EXPECT_EQ(shell::SceneCounter, 0);
    EXPECT_EQ(shell::QuitFlag, 0);
}

// Every key waiting is read in the frame: an Escape behind other keys ends
// the show after this frame; other keys alone never do, and one read in
// the frame that found no scene clears the flag for one more frame. Every
// frame presents exactly once.
TEST_F(FrameLoop, ReadsEveryWaitingKeyEachFrame) {
    for (int i = 0; i < 40; ++i) platform::headless::PushKey('a' + i % 26);
    // The write count before the two frames below, each of which must present once.
    int writes = platform::headless::WriteCount();
    shell::RunFrame();
    EXPECT_EQ(shell::QuitFlag, 0) << "keys other than Escape are ignored";
    EXPECT_FALSE(platform::KeyWaiting()) << "all of them read in one frame";

    for (int i = 0; i < 40; ++i) platform::headless::PushKey('x');
    platform::headless::PushKey(platform::EscapeKey);
    platform::headless::PushKey('y');
    shell::RunFrame();
    EXPECT_EQ(shell::QuitFlag, 1) << "the Escape behind 40 keys ends the show after this frame";
    EXPECT_EQ(platform::headless::WriteCount(), writes + 2);

    shell::QuitFlag = 1;  // as a frame that found no scene leaves it
    while (platform::KeyWaiting()) platform::ReadKey();
    platform::headless::PushKey('z');
    shell::RunFrame();
    EXPECT_EQ(shell::QuitFlag, 0) << "a key other than Escape still buys one more frame";
}

}  // namespace
