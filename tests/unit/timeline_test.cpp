#include <gtest/gtest.h>

#include <algorithm>

#include "display/masks.h"
#include "display/present.h"
#include "display/reveal_orders.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "shell/frame_loop.h"
#include "music/music.h"
#include "shell/scene_table.h"
#include "shell/show_state.h"
#include "shell/timeline.h"

namespace {

using platform::headless::SetTick;
using platform::headless::WriteCount;

class Timeline : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        platform::UseBackend(platform::Backend::Headless);
        platform::headless::Reset();
        shell::StartUp(false);
    }
    // The state start-up leaves: counter 0, clock started at StartTick.
    void SetUp() override {
        SetTick(StartTick);
        shell::SceneCounter = 0;
        shell::SceneStartTick = StartTick;
        shell::QuitFlag = 0;
    }
    // One timeline frame at the given clock and music position.
    static void Frame(std::uint32_t tick, int order, int row = 0) {
        SetTick(tick);
        music::UseScriptedPosition(order, row);
        shell::RunSceneFrame();
    }
    static constexpr std::uint32_t StartTick = 5000;
};

struct SelectionCase {
    int order, row, scene;  // scene -1: none, the show ends
};

TEST_F(Timeline, SelectsScenesByOrderAndRowSplits) {
    const SelectionCase cases[] = {
        {-3, 0, 0},    {0, 0, 0},    {1, 63, 0},   // before the first scene, and negative answers
        {2, 0, 1},     {5, 63, 1},   {6, 0, 2},
        {7, 31, 3},    {7, 32, 4},                  // order 7 splits at row 32
        {8, 0, 5},     {9, 0, 6},    {10, 63, 7},
        {11, 31, 8},   {11, 32, 9},  {12, 0, 10},  {13, 63, 10},
        {14, 31, 11},  {14, 32, 12}, {15, 0, 13},  {18, 63, 13},  {19, 0, 14},  {22, 63, 14},
        {23, 31, 15},  {23, 32, 16}, {24, 0, 17},  {25, 63, 17},  {26, 0, 18},  {29, 63, 18},
        {30, 31, 19},  {30, 32, 20}, {30, 51, 20}, {30, 52, 21},  // order 30 splits at 32 and 52
        {31, 0, 22},   {33, 63, 22},
        {34, 15, 23},  {34, 16, 24},                // order 34 splits at row 16
        {35, 0, -1},   {36, 0, -1},
    };
    for (const SelectionCase& c : cases) {
        music::UseScriptedPosition(c.order, c.row);
        const shell::SceneSelection selection = shell::SelectScene();
        const int scene = selection.row == nullptr ? -1 : selection.row->scene;
        EXPECT_EQ(scene, c.scene) << "order " << c.order << " row " << c.row;
    }
}

TEST_F(Timeline, EveryMatchedFramePresentsOnceAndPastTheEndQuits) {
    for (int order = -1; order <= 34; ++order) {
        for (const int row : {0, 20, 40, 60}) {
            const int before = WriteCount();
            Frame(StartTick + 100, order, row);
            EXPECT_EQ(WriteCount(), before + 1) << "order " << order << " row " << row;
            EXPECT_EQ(shell::QuitFlag, 0);
        }
    }
    const int before = WriteCount();
    Frame(StartTick + 200, 35);
    EXPECT_EQ(WriteCount(), before) << "nothing is drawn past the last scene";
    EXPECT_EQ(shell::QuitFlag, 1);
}

TEST_F(Timeline, EnteringOrder8FromStartUpRestartsOnSixFrames) {
    for (int frame = 1; frame <= 8; ++frame) {
        const std::uint32_t tick = StartTick + 10 * frame;
        Frame(tick, 8);
        const int restarts = std::min(frame, 6);  // counter 0 -> 6, one step a frame
        EXPECT_EQ(shell::SceneCounter, restarts) << "frame " << frame;
        EXPECT_EQ(shell::SceneStartTick, StartTick + 10 * restarts) << "frame " << frame;
    }
}

TEST_F(Timeline, SceneOneRestartsTwiceAndSceneZeroNever) {
    Frame(StartTick + 7000, 0);
    EXPECT_EQ(shell::SceneCounter, 0);
    EXPECT_EQ(shell::SceneStartTick, StartTick) << "scene 0 runs on the music's clock";
    Frame(StartTick + 8000, 2);
    Frame(StartTick + 8020, 2);
    Frame(StartTick + 8040, 3);
    EXPECT_EQ(shell::SceneCounter, 2);
    EXPECT_EQ(shell::SceneStartTick, StartTick + 8020);
}

TEST_F(Timeline, JumpBackToSceneOneKeepsTheLongClock) {
    for (int frame = 0; frame < 20; ++frame) Frame(StartTick + frame, 20);
    ASSERT_EQ(shell::SceneCounter, 15);
    const std::uint32_t started = shell::SceneStartTick;
    // 40 s on scene 14's clock: the plasma of scene 1 is full, no restart.
    Frame(started + 40000, 3);
    EXPECT_EQ(shell::SceneCounter, 15);
    EXPECT_EQ(shell::SceneStartTick, started);
    EXPECT_TRUE(std::ranges::all_of(display::ShapeMask, [](std::uint8_t m) { return m != 0; }));
}

// Scene 0's wipe holds the black screen until 180 * T > 655360; the first
// cells to show the canvas are the outer ring of the bottom-right block
// (diagonal rank 0, ring 0: 36 cells).
TEST_F(Timeline, SceneZeroRevealsItsFirstCellAt3641) {
    Frame(StartTick + 3640, 0);
    EXPECT_TRUE(std::ranges::all_of(display::Cells, [](auto c) { return c == display::ConsoleCell{0, 0}; }));
    Frame(StartTick + 3641, 0);
    EXPECT_EQ(display::Cells[display::CellCount - 1].character, display::HalfBlockChar);
    EXPECT_EQ(display::Cells[display::CellCount - 10].character, display::HalfBlockChar);
    EXPECT_EQ(std::ranges::count(display::Cells, display::HalfBlockChar, &display::ConsoleCell::character), 36);
}

TEST_F(Timeline, SceneClockIsATickDifferenceAcrossTheWrap) {
    shell::SceneCounter = 5;  // past scene 4: no restart
    shell::SceneStartTick = 0xfffffc18u;  // 1000 ms before the tick wraps to 0
    Frame(0, 7, 40);
    display::RevealMask expected{};
    display::FillWipeMask(expected, display::RevealChecker, 180, 0, display::WipeDirection::Vanish, 1000);
    EXPECT_EQ(display::TransitionMask, expected);
}

}  // namespace
