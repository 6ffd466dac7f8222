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

bool Parse(std::vector<std::string> words, shell::Options& options, std::string& error) {
    std::vector<char*> argv;
    static std::string program = "glyphwerk";
    argv.push_back(program.data());
    for (auto& word : words) argv.push_back(word.data());
    return shell::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(Options, ParsesKnownAndRejectsUnknown) {
    struct Case { std::vector<std::string> words; bool ok; std::uint32_t startTick; };
    const Case cases[] = {
        {{}, true, 0},
        {{"--frames", "--start-tick", "4294967295"}, true, 4294967295u},  // the whole 32-bit clock
        {{"--start-tick"}, false, 0},                                     // value missing
        {{"--start-tick", "12x"}, false, 0},                              // trailing junk
        {{"--start-tick", "4294967296"}, false, 0},                       // past 32 bits
        {{"--bogus"}, false, 0},
    };
    for (const Case& c : cases) {
        shell::Options options;
        std::string error;
        EXPECT_EQ(Parse(c.words, options, error), c.ok) << (c.words.empty() ? "" : c.words[0]);
        if (c.ok) {
            EXPECT_EQ(options.startTick, c.startTick);
        } else {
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
        const std::string words = c.words.empty() ? "" : c.words[0] + (c.words.size() > 1 ? " " + c.words[1] : "");
        ASSERT_EQ(Parse(c.words, options, error), c.ok) << words;
        if (c.ok) {
            EXPECT_EQ(options.cells, c.cells) << words;
            EXPECT_EQ(options.framesPerSecond, c.fps) << words;
        } else {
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

class FrameLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::UseBackend(platform::Backend::Headless);
        platform::headless::Reset();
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

// One key per frame: the first frame reads 'a' (flag stays 0), the second
// reads Escape and quits; every frame presents exactly once.
TEST_F(FrameLoop, ReadsOneKeyPerFrame) {
    platform::headless::PushKey('a');
    platform::headless::PushKey(platform::EscapeKey);
    const int writes = platform::headless::WriteCount();
    shell::RunFrame();
    EXPECT_EQ(shell::QuitFlag, 0);
    EXPECT_TRUE(platform::KeyWaiting());
    shell::RunFrame();
    EXPECT_EQ(shell::QuitFlag, 1);
    EXPECT_FALSE(platform::KeyWaiting());
    EXPECT_EQ(platform::headless::WriteCount(), writes + 2);
}

}  // namespace
